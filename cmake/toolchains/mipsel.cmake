# mipsel (mipsel) with Debian's g++-mipsel-linux-gnu, run under qemu-mipsel-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(tarsk_cross_triple mipsel-linux-gnu)
set(tarsk_cross_qemu qemu-mipsel-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
