# Installs the game into a fresh prefix, moves the whole prefix away and runs it from there, from
# a folder of its own: an installed game needs nothing from the source or build tree.
# Run as: cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P installed_game.cmake
set(prefix ${WORK_DIR}/prefix)
set(moved ${WORK_DIR}/moved)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/haulroad share/haulroad/build.json share/haulroad/LICENSE share/haulroad/fonts/LICENSE
             share/haulroad/fonts/DejaVuSans.ttf share/haulroad/shaders/common.glsl share/haulroad/shaders/lit.frag)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(RENAME ${prefix} ${moved})

function(run_installed expect_success)
  execute_process(COMMAND ${moved}/bin/haulroad --headless --frames 60 --prefs ${WORK_DIR}/prefs.sqlite
                  WORKING_DIRECTORY ${WORK_DIR}/elsewhere RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "the installed game failed (${result}):\n${errors}")
  elseif(NOT expect_success AND result EQUAL 0)
    message(FATAL_ERROR "the installed game ran without its own main menu: it read data from elsewhere")
  endif()
endfunction()

run_installed(TRUE)
# Its own data and nothing else: without the installed main menu it cannot start.
file(REMOVE ${moved}/share/haulroad/scenes/MainMenu.json)
run_installed(FALSE)
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the installed game ran from its moved prefix")
