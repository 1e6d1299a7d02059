# The program itself, run as a player would.
add_test(NAME program_help COMMAND haulroad --help)
set_tests_properties(program_help PROPERTIES PASS_REGULAR_EXPRESSION "--headless")
add_test(NAME program_bad_flag COMMAND haulroad --bogus)
set_tests_properties(program_bad_flag PROPERTIES WILL_FAIL TRUE)
add_test(NAME program_headless_lifecycle_scene
         COMMAND haulroad --headless --scene "Lifecycle Test" --frames 300 --prefs ${CMAKE_BINARY_DIR}/program-test-prefs.sqlite)
set_tests_properties(program_headless_lifecycle_scene PROPERTIES PASS_REGULAR_EXPRESSION "sequence finished after")

# The route bot plays through the real menus and drives the levels; each run starts from an
# empty store so the unlock checks mean something.
add_test(NAME route_bot_fresh_store
         COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/route-bot-prefs.sqlite ${CMAKE_BINARY_DIR}/route-bot-all-prefs.sqlite)
set_tests_properties(route_bot_fresh_store PROPERTIES FIXTURES_SETUP route_bot_store)
add_test(NAME route_bot_level_1
         COMMAND haulroad --headless --autoplay route:1 --prefs ${CMAKE_BINARY_DIR}/route-bot-prefs.sqlite)
set_tests_properties(route_bot_level_1 PROPERTIES FIXTURES_REQUIRED route_bot_store TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "route level 1: complete" FAIL_REGULAR_EXPRESSION "failed"
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
add_test(NAME route_bot_all_levels
         COMMAND haulroad --headless --autoplay route --prefs ${CMAKE_BINARY_DIR}/route-bot-all-prefs.sqlite)
set_tests_properties(route_bot_all_levels PROPERTIES FIXTURES_REQUIRED route_bot_store TIMEOUT 300
                     PASS_REGULAR_EXPRESSION "route level 12: complete" FAIL_REGULAR_EXPRESSION "failed"
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
