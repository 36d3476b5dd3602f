# Translations: each po/LANG.po becomes share/locale/LANG/LC_MESSAGES/ludo.mo in the build folder,
# where the program finds it beside itself, and is installed under share/locale. The `pot` target
# writes po/ludo.pot afresh from the texts marked in the sources; a test fails while the committed
# one lags behind them (tests/CMakeLists.txt).
find_program(LUDO_MSGFMT msgfmt REQUIRED)
file(GLOB LUDO_CATALOGUES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(LUDO_MO_FILES)
foreach(po ${LUDO_CATALOGUES})
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES/ludo.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES
    COMMAND ${LUDO_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND LUDO_MO_FILES ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/locale)
add_custom_target(ludo_catalogues ALL DEPENDS ${LUDO_MO_FILES})
add_dependencies(ludo ludo_catalogues)
add_custom_target(pot
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION} -DOUT=${CMAKE_SOURCE_DIR}/po/ludo.pot
          -P ${CMAKE_SOURCE_DIR}/po/template.cmake
  COMMENT "Writing po/ludo.pot from the sources' texts" VERBATIM)
