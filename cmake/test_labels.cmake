# Every test carries one label: unit, scene (the tests that build the game's scene or a front
# end), script (whole runs of the program), install or fuzz; the README says how to run each. The
# test programs' own tests are labelled as they are discovered (tests/CMakeLists.txt); the tests
# added by name are labelled by the first word of the name, by a call of ludo_label_tests() at the
# end of each folder's file that adds tests.
set(LUDO_SCENE_TEST_PROGRAMS game_tests ui_tests platform_tests)

function(ludo_label_tests)
  get_property(named_tests DIRECTORY PROPERTY TESTS)
  foreach(test ${named_tests})
    if(test MATCHES "^(script|script_home|desktop|bench|online)\\.")
      set_property(TEST ${test} APPEND PROPERTY LABELS script)
    elseif(test MATCHES "^(install|fuzz)\\.")
      string(REGEX MATCH "^[a-z]+" label ${test})
      set_property(TEST ${test} APPEND PROPERTY LABELS ${label})
    else()
      set_property(TEST ${test} APPEND PROPERTY LABELS unit)
    endif()
  endforeach()
endfunction()
