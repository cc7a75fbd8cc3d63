# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the time that every entry
# of the package carries, so that packing the same sources twice gives the same bytes.
# A SOURCE_DATE_EPOCH of the caller's stays; otherwise it is the time of the commit the
# sources are checked out at, or without git, that of the newest file of the sources.
# cpack reads the variable from its environment when it writes the archives.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(package_time "")
  find_program(TARSK_GIT git)
  if(TARSK_GIT AND EXISTS "${CPACK_TARSK_SOURCE_DIR}/.git")
    execute_process(COMMAND ${TARSK_GIT} -C "${CPACK_TARSK_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE package_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
      set(package_time "")
    endif()
  endif()
  if(NOT package_time MATCHES "^[0-9]+$")
    set(package_time 0)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false "${CPACK_TARSK_SOURCE_DIR}/*")
    foreach(source IN LISTS sources)
      # Not the build directories, wherever they are, nor the page's node modules.
      file(RELATIVE_PATH in_sources "${CPACK_TARSK_SOURCE_DIR}" "${source}")
      file(RELATIVE_PATH in_build "${CPACK_TARSK_BINARY_DIR}" "${source}")
      if(NOT in_sources MATCHES "^(build[^/]*|web/node_modules)/" AND in_build MATCHES "^\\.\\./")
        file(TIMESTAMP "${source}" modified "%s" UTC)
        if(modified GREATER package_time)
          set(package_time ${modified})
        endif()
      endif()
    endforeach()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${package_time})
  message(STATUS "Package time (SOURCE_DATE_EPOCH): ${package_time}")
endif()
