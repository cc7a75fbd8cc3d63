# cpack -G DEB in the build directory: a Debian package of what cmake --install puts in
# place (the program and its manual page), under /usr. Its run-time dependencies are
# read from the program's shared libraries by dpkg-shlibdeps (dpkg-dev, and file).
set(TARSK_PACKAGE_MAINTAINER "Seed fac69d88 maintainers <maintainers@users.noreply.c-seed-fac69d88.example>"
  CACHE STRING "Maintainer line of the Debian package")

set(CPACK_PACKAGE_NAME tarsk)
set(CPACK_PACKAGE_VENDOR "tarsk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "tarsk reads one statement per line from standard input and writes
results, listings and diagnostics to standard output. Variables hold formulas
that are evaluated again, like the cells of a spreadsheet, when a variable
they read changes. All arithmetic is in double precision.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARSK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
