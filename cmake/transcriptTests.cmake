# Every tests/sessions/<area>/<case>.in runs through a program; its standard output must
# equal <case>.out byte for byte and the exit status must be 0. The native program, the
# memcheck and fuzz directories and the browser engine's node runner run the same list.
file(GLOB_RECURSE session_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/sessions/*.in)
set(run_session ${PROJECT_SOURCE_DIR}/tests/runSession.sh)

# One test per transcript, named prefix/<area>/<case> and labelled prefix.
function(add_transcript_tests prefix program)
  foreach(input IN LISTS session_inputs)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests/sessions ${input})
    string(REGEX REPLACE "\\.in$" "" name ${name})
    add_test(NAME ${prefix}/${name} COMMAND ${run_session} ${program} ${input})
    set_tests_properties(${prefix}/${name} PROPERTIES LABELS ${prefix})
  endforeach()
endfunction()
