# s390x (s390x) with Debian's g++-s390x-linux-gnu, run under qemu-s390x-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(tarsk_cross_triple s390x-linux-gnu)
set(tarsk_cross_qemu qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
