# Warnings, link-time optimisation and the sources of a folder, for every target of the game.
# Our own code builds with every warning as an error.
# GCC 12 gives false -Wrestrict reports on std::string concatenation at -O3 (GCC bug 105329).
if(LUDO_FUZZ)
  # The fuzz build looks for faults on bad input; clang's view of warnings is the other presets' job.
  set(LUDO_WERROR)
else()
  set(LUDO_WERROR -Werror)
endif()
# Link-time optimisation (the release preset) for the game's program alone: the game's libraries
# carry both the optimiser's form and ordinary code, so the game links them optimised as a whole
# and every test program links their ordinary code as it is, without a whole-program pass each.
option(LUDO_LTO "Optimise the game's program at link time" OFF)
function(ludo_lto_parts)
  if(LUDO_LTO)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
    endforeach()
  endif()
endfunction()
function(ludo_lto_program target)
  if(LUDO_LTO)
    target_compile_options(${target} PRIVATE -flto=auto)
    target_link_options(${target} PRIVATE -flto=auto)
  endif()
endfunction()

function(ludo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${LUDO_WERROR}
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endfunction()

# Each folder's sources are picked up as they are added.
function(ludo_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
