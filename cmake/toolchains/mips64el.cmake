# mips64el (mips64) with Debian's g++-mips64el-linux-gnuabi64, run under qemu-mips64el-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(tarsk_cross_triple mips64el-linux-gnuabi64)
set(tarsk_cross_qemu qemu-mips64el-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
