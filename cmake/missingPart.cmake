# A part of the build that needs a library which is not installed. The program is still
# configured and built; configure warns, and a test that always fails carries the same
# text, so that the test command cannot pass while the part is missing.
function(report_missing_part test_name text)
  message(WARNING "${text}")
  if(TARSK_TESTS)
    # echo succeeds, and WILL_FAIL turns that success into the failure of the test.
    add_test(NAME ${test_name} COMMAND ${CMAKE_COMMAND} -E echo "${text}")
    set_tests_properties(${test_name} PROPERTIES WILL_FAIL TRUE LABELS missing)
  endif()
endfunction()
