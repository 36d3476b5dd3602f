# Every reader of outside input has a target fuzz/NAME_fuzz.cpp, built as NAME_fuzz. `./ludo.sh
# test` runs each over its corpus (fuzz/corpus/NAME and the files listed in ludo.sh) plus a bounded
# number of new inputs; `./ludo.sh fuzz NAME SECONDS` runs one for as long as asked.
if(LUDO_FUZZ)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  add_custom_target(fuzz_targets)
  foreach(source ${FUZZ_SOURCES})
    get_filename_component(fuzz_name ${source} NAME_WE)
    add_executable(${fuzz_name} ${source})
    if(fuzz_name STREQUAL "rules_state_fuzz")
      # The rules core and the engine's bounded JSON reader, nothing of the game around them.
      target_link_libraries(${fuzz_name} PRIVATE ludo_rules ludo_engine)
    else()
      target_link_libraries(${fuzz_name} PRIVATE ludo_app)
    endif()
    target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${fuzz_name} PRIVATE LUDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    ludo_warnings(${fuzz_name})
    add_dependencies(fuzz_targets ${fuzz_name})
  endforeach()
endif()
