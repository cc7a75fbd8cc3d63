# arm64 (aarch64) with Debian's g++-aarch64-linux-gnu, run under qemu-aarch64-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(tarsk_cross_triple aarch64-linux-gnu)
set(tarsk_cross_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
