# `cmake --install` lays the game out as a desktop app: the program in bin/, its data in
# share/ludo/, and the desktop entry, icons, AppStream metadata and manual page where desktops look.
set(LUDO_HOMEPAGE_URL "https://example.com/ludo" CACHE STRING "The game's home page, for the AppStream metadata")
set(LUDO_SCREENSHOT_URL "https://example.com/ludo/game_bright.png" CACHE STRING "The screenshot the AppStream metadata shows")
set(LUDO_MAINTAINER_EMAIL "ludo@example.com" CACHE STRING "The package maintainer's address")
set(LUDO_PACKAGING ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/ludo.desktop.in ${LUDO_PACKAGING}/${LUDO_APP_ID}.desktop @ONLY)
configure_file(packaging/metainfo.xml.in ${LUDO_PACKAGING}/${LUDO_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/ludo.6.in ${LUDO_PACKAGING}/ludo.6 @ONLY)
configure_file(packaging/changelog.in ${LUDO_PACKAGING}/changelog @ONLY)
configure_file(packaging/copyright ${LUDO_PACKAGING}/copyright @ONLY)

# The 256 x 256 menu icon is rasterised from the pawn art by the game's own rasteriser.
add_executable(ludo_svg_to_png assets/tools/svg_to_png.cpp)
target_link_libraries(ludo_svg_to_png PRIVATE PkgConfig::SDL2)
ludo_warnings(ludo_svg_to_png)
add_custom_command(OUTPUT ${LUDO_PACKAGING}/ludo_256.png
  COMMAND ludo_svg_to_png ${CMAKE_SOURCE_DIR}/assets/art/logo_pawn.svg ${LUDO_PACKAGING}/ludo_256.png 256
  DEPENDS ludo_svg_to_png ${CMAKE_SOURCE_DIR}/assets/art/logo_pawn.svg VERBATIM)
# Debian keeps manual pages and changelogs compressed, without a time stamp.
add_custom_command(OUTPUT ${LUDO_PACKAGING}/ludo.6.gz ${LUDO_PACKAGING}/changelog.gz
  COMMAND gzip -9nfk ${LUDO_PACKAGING}/ludo.6 ${LUDO_PACKAGING}/changelog
  DEPENDS ${LUDO_PACKAGING}/ludo.6 ${LUDO_PACKAGING}/changelog VERBATIM)
add_custom_target(ludo_desktop_files ALL DEPENDS ${LUDO_PACKAGING}/ludo_256.png ${LUDO_PACKAGING}/ludo.6.gz)

install(TARGETS ludo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ludo_https LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ludo)
install(DIRECTORY PositionsData DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo FILES_MATCHING PATTERN "*.json")
install(DIRECTORY assets/art DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo/assets FILES_MATCHING PATTERN "*.svg")
install(FILES ${LUDO_PACKAGING}/${LUDO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LUDO_PACKAGING}/${LUDO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES assets/art/logo_pawn.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LUDO_APP_ID}.svg)
install(FILES ${LUDO_PACKAGING}/ludo_256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ${LUDO_APP_ID}.png)
install(FILES ${LUDO_PACKAGING}/ludo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${LUDO_PACKAGING}/copyright ${LUDO_PACKAGING}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack -G DEB` in the release build folder: ludo_<version>_<arch>.deb, its dependencies worked out
# from the program by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME ludo)
set(CPACK_PACKAGE_VENDOR "The Ludo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classic dice and race board game for two to four players")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Ludo developers <${LUDO_MAINTAINER_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUDO_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian_layout.cmake)
# Texts are drawn with a font that fontconfig finds; the program does not link to one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The summary is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ludo for two to four players on one computer. Play pass-and-play with
friends, taking the mouse in turn, or play your colour against the
computer. Roll a six to bring a piece out, capture the pieces you land on
and race all four of yours to the centre. Bright and Dark themes, three
game speeds, sound effects, and play by mouse or keyboard.")
include(CPack)
