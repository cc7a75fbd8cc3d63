# Run by cpack after it packed (CPACK_POST_BUILD_SCRIPTS): cpack gives each member of
# the .deb's ar archive (debian-binary, control.tar.gz, data.tar.gz) the mode of the
# file it wrote, which the umask of the one who packs decides; here each becomes 0644,
# as dpkg-deb writes them, so that the package's bytes do not depend on the umask.
# A member's header is 60 bytes of text after the 8 of "!<arch>\n": its mode in octal
# at byte 40, its size in decimal at byte 48, and its data, padded to an even length.
find_program(TARSK_DD dd REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  set(header 8)
  while(header LESS package_size)
    file(READ "${package}" fields OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${fields}" 40 8 mode)
    string(SUBSTRING "${fields}" 48 10 size)
    string(STRIP "${size}" size)
    string(SUBSTRING "${fields}" 58 2 magic)
    if(NOT size MATCHES "^[0-9]+$" OR NOT magic STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${header} + 40")
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "100644  "
        COMMAND ${TARSK_DD} "of=${package}" bs=1 seek=${at} conv=notrunc status=none
        RESULT_VARIABLE written)
      if(NOT written EQUAL 0)
        message(FATAL_ERROR "${package}: the mode of the member at byte ${header} not written")
      endif()
    endif()
    math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
