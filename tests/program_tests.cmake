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
         COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/route-bot-prefs.sqlite ${CMAKE_BINARY_DIR}/route-bot-all-prefs.sqlite
                 ${CMAKE_BINARY_DIR}/route-bot-all_2_snow-prefs.sqlite ${CMAKE_BINARY_DIR}/route-bot-all_3_green-prefs.sqlite
                 ${CMAKE_BINARY_DIR}/route-bot-1_1_snow-prefs.sqlite ${CMAKE_BINARY_DIR}/route-bot-1_3_snow-prefs.sqlite)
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
# Every bus through all twelve levels (the first on green roads above, the second on snow, the
# third on green) and the other two on the snow roads for a level, each run in its own entry so
# they go in parallel (some 7 s for twelve levels here, 100 s with the sanitizers).
set(ROUTE_BOT_RUNS "all:2:snow" "all:3:green" "1:1:snow" "1:3:snow")
foreach(ROUTE_RUN IN LISTS ROUTE_BOT_RUNS)
  string(REPLACE ":" "_" ROUTE_RUN_NAME "${ROUTE_RUN}")
  string(REGEX MATCH "^([a-z0-9]+):([0-9]):([a-z]+)$" ROUTE_RUN_MATCH "${ROUTE_RUN}")
  set(ROUTE_RUN_BUS ${CMAKE_MATCH_2})
  set(ROUTE_RUN_ROADS ${CMAKE_MATCH_3})
  if(CMAKE_MATCH_1 STREQUAL "all")
    set(ROUTE_RUN_LAST 12)
  else()
    set(ROUTE_RUN_LAST ${CMAKE_MATCH_1})
  endif()
  add_test(NAME route_bot_${ROUTE_RUN_NAME}
           COMMAND haulroad --headless --autoplay route:${ROUTE_RUN} --prefs ${CMAKE_BINARY_DIR}/route-bot-${ROUTE_RUN_NAME}-prefs.sqlite)
  set_tests_properties(route_bot_${ROUTE_RUN_NAME} PROPERTIES FIXTURES_REQUIRED route_bot_store TIMEOUT 300
                       PASS_REGULAR_EXPRESSION "route level ${ROUTE_RUN_LAST}: complete .*bus ${ROUTE_RUN_BUS}, ${ROUTE_RUN_ROADS} roads"
                       FAIL_REGULAR_EXPRESSION "failed" ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
endforeach()

# An installed game runs from its prefix alone, wherever the prefix is moved.
add_test(NAME program_installed_tree
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/installed-game-test
                 -P ${CMAKE_SOURCE_DIR}/tests/app/installed_game.cmake)
set_tests_properties(program_installed_tree PROPERTIES TIMEOUT 120)

# On a machine without a sound card a windowed start prints none of the sound libraries' own
# errors, only the game's line that it runs without sound. The libraries' driver settings of the
# calling shell are dropped so OpenAL really tries the machine's devices.
add_test(NAME program_quiet_without_sound_card
         COMMAND env -u ALSOFT_DRIVERS -u ALSOFT_LOGLEVEL xvfb-run -a -s "-screen 0 1280x720x24"
                 $<TARGET_FILE:haulroad> --windowed --frames 30 --prefs ${CMAKE_BINARY_DIR}/quiet-start-prefs.sqlite)
set(QUIET_START_ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
if(HAULROAD_SANITIZE)
  list(APPEND QUIET_START_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0") # the GL driver's own leaks
endif()
set_tests_properties(program_quiet_without_sound_card PROPERTIES TIMEOUT 120 ENVIRONMENT "${QUIET_START_ENVIRONMENT}"
                     PASS_REGULAR_EXPRESSION "runs without sound|playing on" FAIL_REGULAR_EXPRESSION "ALSA lib|AL lib")

# The cargo bot plays the cargo levels through the menus and with the player's own keys, each
# run on an empty store; it exits non-zero unless every level it was asked for is finished. All
# levels in order means replays for coins too: about 18 runs, some 20 s here, a few minutes with
# the sanitizers.
add_test(NAME cargo_bot_fresh_store
         COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/cargo-bot-all-prefs.sqlite ${CMAKE_BINARY_DIR}/cargo-bot-truck-prefs.sqlite)
set_tests_properties(cargo_bot_fresh_store PROPERTIES FIXTURES_SETUP cargo_bot_store)
add_test(NAME cargo_bot_all_levels
         COMMAND haulroad --headless --autoplay cargo --prefs ${CMAKE_BINARY_DIR}/cargo-bot-all-prefs.sqlite)
set_tests_properties(cargo_bot_all_levels PROPERTIES FIXTURES_REQUIRED cargo_bot_store TIMEOUT 900
                     FAIL_REGULAR_EXPRESSION "failed" ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
# The narrow barrier passages with the second truck, which a fresh store cannot buy: the bot
# opens the level and the truck in the store and says so.
add_test(NAME cargo_bot_second_truck
         COMMAND haulroad --headless --autoplay cargo:6:2 --prefs ${CMAKE_BINARY_DIR}/cargo-bot-truck-prefs.sqlite)
set_tests_properties(cargo_bot_second_truck PROPERTIES FIXTURES_REQUIRED cargo_bot_store TIMEOUT 120
                     FAIL_REGULAR_EXPRESSION "failed" ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")

# The economy bot earns on cargo level 1, buys, paints and upgrades the second truck with the real
# buttons and plays with it, checking the store after each step; a fresh store each time.
add_test(NAME economy_bot_fresh_store COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/economy-bot-prefs.sqlite)
set_tests_properties(economy_bot_fresh_store PROPERTIES FIXTURES_SETUP economy_bot_store)
add_test(NAME economy_bot_shopping
         COMMAND haulroad --headless --autoplay economy --prefs ${CMAKE_BINARY_DIR}/economy-bot-prefs.sqlite)
set_tests_properties(economy_bot_shopping PROPERTIES FIXTURES_REQUIRED economy_bot_store TIMEOUT 300
                     PASS_REGULAR_EXPRESSION "economy: level 1 with Truck1 .* ok" FAIL_REGULAR_EXPRESSION "failed|seeded"
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
