# The program itself, run as a player would.
add_test(NAME program_help COMMAND haulroad --help)
set_tests_properties(program_help PROPERTIES PASS_REGULAR_EXPRESSION "--headless")
add_test(NAME program_bad_flag COMMAND haulroad --bogus)
set_tests_properties(program_bad_flag PROPERTIES WILL_FAIL TRUE)
add_test(NAME program_headless_lifecycle_scene
         COMMAND haulroad --headless --scene "Lifecycle Test" --frames 300 --prefs ${CMAKE_BINARY_DIR}/program-test-prefs.sqlite)
set_tests_properties(program_headless_lifecycle_scene PROPERTIES PASS_REGULAR_EXPRESSION "sequence finished after")
