# riscv64 (riscv64) with Debian's g++-riscv64-linux-gnu, run under qemu-riscv64-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(tarsk_cross_triple riscv64-linux-gnu)
set(tarsk_cross_qemu qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
