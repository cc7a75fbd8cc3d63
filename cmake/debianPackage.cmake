# cpack -G DEB in the build directory: a Debian package of what cmake --install puts in
# place (the program, its manual page, and the copyright file and changelog of the
# source package in debian/), under /usr, with the maintainer of debian/control.
# lintian accepts it without an error or a warning (.ci/run). The dependency on the C
# library is read from the program by dpkg-shlibdeps (dpkg-dev, and file); readline,
# which the program opens only at a terminal, is named here, and brings the terminal
# library libtinfo6 with it. The package is native: its version is the project's.
set(CPACK_PACKAGE_NAME tarsk)
set(CPACK_PACKAGE_VENDOR "tarsk")
# The description of debian/control, its summary and its long lines without the space
# in front of each, which cpack puts back.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control control)
set(in_description FALSE)
set(long_description "")
foreach(line IN LISTS control)
  if(line MATCHES "^Description: (.*)$")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
    set(in_description TRUE)
  elseif(in_description AND line MATCHES "^ (.*)$")
    string(APPEND long_description "${CMAKE_MATCH_1}\n")
  else()
    set(in_description FALSE)
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" CPACK_PACKAGE_DESCRIPTION "${long_description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARSK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARSK_LINE_EDITOR STREQUAL "readline")
  # rl_check_signals came with readline 8.0.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libreadline8 (>= 8.0)")
endif()
# The same bytes from the same sources: every entry at the time of the sources
# (cmake/packageTime.cmake), and directories 0755 and the ar archive's members 0644
# (cmake/packageModes.cmake) whatever the umask of the one who packs, as the files are
# 0644 and the program 0755 already.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packageTime.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/packageModes.cmake)
set(CPACK_TARSK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TARSK_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# The version of the source package is the project's.
if(TARSK_TESTS)
  add_test(NAME package/changelogVersion COMMAND ${CMAKE_COMMAND}
    -DCHANGELOG=${PROJECT_SOURCE_DIR}/debian/changelog -DVERSION=${PROJECT_VERSION}
    -P ${CMAKE_CURRENT_LIST_DIR}/changelogVersion.cmake)
endif()
