# i386 as cmake/toolchains/i386.cmake builds it, run on the processor of an x86-64
# machine whose kernel runs 32-bit programs, through the target's dynamic loader
# instead of qemu: for the tests that qemu-i386 cannot run (HACKING.md).
include(${CMAKE_CURRENT_LIST_DIR}/i386.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2
  --library-path /usr/i686-linux-gnu/lib)
