# i386 (i686) with Debian's g++-i686-linux-gnu, run under qemu-i386-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(tarsk_cross_triple i686-linux-gnu)
set(tarsk_cross_qemu qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
