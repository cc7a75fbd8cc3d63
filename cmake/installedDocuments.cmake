# What cmake --install puts beside the program: the manual page in man1, compressed
# with gzip -9n (no name or time in the header, so every build gives the same bytes),
# and in share/doc/tarsk the machine-readable copyright file, which names the licence
# of the program as the build makes it, and the changelog, in Debian's formats. Without gzip the manual page is installed as it is.
set(TARSK_PACKAGE_MAINTAINER "Seed fac69d88 maintainers <maintainers@users.noreply.c-seed-fac69d88.example>"
  CACHE STRING "Maintainer line of the Debian package and of its changelog")

# The directories that cmake --install makes are 0755 under any umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(TARSK_GZIP gzip)
set(documents ${CMAKE_CURRENT_BINARY_DIR}/documents)
configure_file(cmake/debian/changelog.in ${documents}/changelog @ONLY)
# The licence of the program as a whole: readline's where the program uses it.
if(TARSK_LINE_EDITOR STREQUAL "readline")
  set(TARSK_PROGRAM_LICENSE GPL-3+)
  set(TARSK_READLINE_NOTE [[ At a terminal it loads GNU readline (package libreadline8) to edit lines.
 readline is under the GNU General Public License, version 3 or later, so the
 program as a whole is distributed under that licence; the sources of tarsk
 stay under the Expat licence.]])
else()
  set(TARSK_PROGRAM_LICENSE Expat)
  set(TARSK_READLINE_NOTE [[ It is built without a line editor; the program as a whole is distributed
 under the Expat licence.]])
endif()
configure_file(cmake/debian/copyright.in ${documents}/copyright @ONLY)
install(FILES ${documents}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARSK_GZIP)
  add_custom_command(OUTPUT ${documents}/tarsk.1.gz ${documents}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/doc/tarsk.1 ${documents}/tarsk.1
    COMMAND ${TARSK_GZIP} -9nf ${documents}/tarsk.1
    COMMAND ${TARSK_GZIP} -9nkf ${documents}/changelog
    DEPENDS doc/tarsk.1 ${documents}/changelog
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
