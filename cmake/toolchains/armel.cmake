# armel (armv5te) with Debian's g++-arm-linux-gnueabi, run under qemu-arm-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(tarsk_cross_triple arm-linux-gnueabi)
set(tarsk_cross_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
