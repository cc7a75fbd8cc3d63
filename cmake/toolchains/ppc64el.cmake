# ppc64el (ppc64le) with Debian's g++-powerpc64le-linux-gnu, run under qemu-ppc64le-static (qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(tarsk_cross_triple powerpc64le-linux-gnu)
set(tarsk_cross_qemu qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
