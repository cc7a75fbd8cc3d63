# What cmake --install puts beside the program: the manual page in man1, compressed
# with gzip -9n (no name or time in the header, so every build gives the same bytes),
# and in share/doc/tarsk the machine-readable copyright file and the changelog of the
# source package in debian/, as debhelper installs them, so that the package of cpack
# and that of dpkg-buildpackage hold the same files. The copyright file names the
# licence of the program as the build makes it. Without gzip the manual page and the
# changelog are installed as they are.

# The directories that cmake --install makes are 0755 under any umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The maintainer of the source package, for the package of cpack too.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control maintainer_line REGEX "^Maintainer: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Maintainer: " "" maintainer "${maintainer_line}")
set(TARSK_PACKAGE_MAINTAINER "${maintainer}")

find_program(TARSK_GZIP gzip)
set(documents ${CMAKE_CURRENT_BINARY_DIR}/documents)
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
configure_file(${changelog} ${documents}/changelog COPYONLY)
# debian/copyright describes the package, built with the line editor, whose program as a
# whole is under readline's licence; without it, the program is under the licence of
# its sources, and the GPL's paragraph goes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/debian/copyright)
file(READ ${PROJECT_SOURCE_DIR}/debian/copyright copyright)
if(NOT TARSK_LINE_EDITOR STREQUAL "readline")
  string(REGEX REPLACE "^(Format:[^\n]*\n([A-Za-z-]+:[^\n]*\n)*)License: GPL-3\\+\n"
    "\\1License: Expat\n" copyright "${copyright}")
  string(REGEX REPLACE "\n\nLicense: GPL-3\\+\n.*$" "\n" copyright "${copyright}")
endif()
# Written only where it changed, so that a configure does not make it new.
file(WRITE ${documents}/copyright.configured "${copyright}")
configure_file(${documents}/copyright.configured ${documents}/copyright COPYONLY)
install(FILES ${documents}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARSK_GZIP)
  add_custom_command(OUTPUT ${documents}/tarsk.1.gz ${documents}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/doc/tarsk.1 ${documents}/tarsk.1
    COMMAND ${TARSK_GZIP} -9nf ${documents}/tarsk.1
    COMMAND ${TARSK_GZIP} -9nkf ${documents}/changelog
    DEPENDS doc/tarsk.1 ${changelog}
    COMMENT "Compressing the manual page and the changelog" VERBATIM)
  add_custom_target(compressed_documents ALL DEPENDS ${documents}/tarsk.1.gz ${documents}/changelog.gz)
  # cmake --install after a build of the program alone, as the README's first command
  # makes it, finds them too.
  add_dependencies(tarsk compressed_documents)
  install(FILES ${documents}/tarsk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${documents}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES doc/tarsk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${documents}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# cmake -P build/uninstall.cmake removes what cmake --install put in place, by its list.
configure_file(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake ${PROJECT_BINARY_DIR}/uninstall.cmake COPYONLY)
