# What the four cross toolchain files share: Debian's cross compiler for the triple set
# by the including file, the target's libraries under /usr/<triple> (where the compiler
# package puts them), and qemu-user-static to run the target's programs, so that CTest
# runs every test of the build under the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${tarsk_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${tarsk_cross_triple}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${tarsk_cross_qemu} -L /usr/${tarsk_cross_triple})

# Libraries, headers and packages of the target only; programs (the emulator, the shell
# and the tools of the build) of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${tarsk_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
