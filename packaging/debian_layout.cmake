# Run by CPack on the staged files before it packs them: Debian keeps games' programs in
# /usr/games. The program finds its data the same way from there (../share/ludo).
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${staged}/bin/ludo")
  message(FATAL_ERROR "no staged program at ${staged}/bin/ludo")
endif()
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/ludo" "${staged}/games/ludo")
file(GLOB left "${staged}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${staged}/bin")
endif()
