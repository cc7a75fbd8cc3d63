# armhf (armv7l) with Debian's g++-arm-linux-gnueabihf, run under qemu-arm-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(tarsk_cross_triple arm-linux-gnueabihf)
set(tarsk_cross_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
