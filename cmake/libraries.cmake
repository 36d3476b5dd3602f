# One static library per source folder, each linking only the layers below it (README, Layout):
#
#   ludo_app         src/app: the command line and the scene builders (an object library)
#   ludo_server      src/server: `ludo serve`
#   ludo_ui          src/ui: screens, panels and sounds
#   ludo_game        src/game: the game on the board          ludo_stores  src/stores
#   ludo_online      src/online: the services and their clients
#   ludo_tools       src/tools      ludo_fair  src/fair      ludo_board_data  src/board_data
#   ludo_rules       src/rules: the rules core, on nothing but the standard library and JSON
#   ludo_platform    src/platform: SDL2      ludo_sounds  assets/sound
#   ludo_engine      src/engine
#
# A folder that starts using one above it fails to link, and tools/include_graph.py (the ctest test
# layers.includes) names the include that does it.

# Sounds are synthesised by our own code.
ludo_sources(SOUND_SOURCES assets/sound)
add_library(ludo_sounds STATIC ${SOUND_SOURCES})
target_include_directories(ludo_sounds PUBLIC ${CMAKE_SOURCE_DIR}/assets)
ludo_warnings(ludo_sounds)

ludo_sources(ENGINE_SOURCES src/engine)
add_library(ludo_engine STATIC ${ENGINE_SOURCES})
target_include_directories(ludo_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The app's version text, in one generated header: "engine/version.hpp".
set(LUDO_APP_ID "io.github.ludogame.Ludo")
# Rate opens the game's page in the software centre, found by the desktop entry's id.
set(LUDO_RATE_URL "appstream://${LUDO_APP_ID}" CACHE STRING "The link Rate opens: the game's page in the software centre")
configure_file(${CMAKE_SOURCE_DIR}/src/engine/version.hpp.in ${CMAKE_BINARY_DIR}/generated/engine/version.hpp @ONLY)
target_include_directories(ludo_engine PUBLIC ${CMAKE_BINARY_DIR}/generated)
# An installed executable finds its data from its own folder, so that the prefix can move.
include(GNUInstallDirs)
file(RELATIVE_PATH LUDO_INSTALLED_DATA /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/ludo)
target_compile_definitions(ludo_engine PRIVATE LUDO_INSTALLED_DATA="${LUDO_INSTALLED_DATA}")
# The translations' catalogues likewise: share/locale as seen from the installed program's folder.
file(RELATIVE_PATH LUDO_INSTALLED_LOCALE /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LOCALEDIR})
target_compile_definitions(ludo_engine PRIVATE LUDO_INSTALLED_LOCALE="${LUDO_INSTALLED_LOCALE}")
# Only the debug preset's build is a debug build (engine/build.hpp).
target_compile_definitions(ludo_engine PUBLIC LUDO_DEBUG_BUILD=$<IF:$<CONFIG:Debug>,1,0>)
target_link_libraries(ludo_engine PUBLIC nlohmann_json::nlohmann_json Threads::Threads SQLite::SQLite3)
ludo_warnings(ludo_engine)

ludo_sources(PLATFORM_SOURCES src/platform)
add_library(ludo_platform STATIC ${PLATFORM_SOURCES})
target_link_libraries(ludo_platform PUBLIC ludo_engine ludo_sounds PkgConfig::SDL2 PkgConfig::FONTCONFIG)
ludo_warnings(ludo_platform)

# The rules core knows nothing of the engine: the standard library and JSON alone.
ludo_sources(RULES_SOURCES src/rules)
add_library(ludo_rules STATIC ${RULES_SOURCES})
target_include_directories(ludo_rules PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_rules PUBLIC nlohmann_json::nlohmann_json)
ludo_warnings(ludo_rules)

ludo_sources(BOARD_DATA_SOURCES src/board_data)
add_library(ludo_board_data STATIC ${BOARD_DATA_SOURCES})
target_link_libraries(ludo_board_data PUBLIC ludo_rules ludo_engine)
ludo_warnings(ludo_board_data)

# src/fair: the online dice scheme on the rules core, for the server and the game's client alike;
# OpenSSL's libcrypto is mapped when first used (fair/crypto.hpp), so the program links no TLS library.
ludo_sources(FAIR_SOURCES src/fair)
add_library(ludo_fair STATIC ${FAIR_SOURCES})
target_link_libraries(ludo_fair PUBLIC ludo_rules ludo_engine ${CMAKE_DL_LIBS})
ludo_warnings(ludo_fair)

ludo_sources(TOOLS_SOURCES src/tools)
add_library(ludo_tools STATIC ${TOOLS_SOURCES})
target_link_libraries(ludo_tools PUBLIC ludo_board_data ludo_engine)
ludo_warnings(ludo_tools)

# The https module: the http library and OpenSSL, loaded by the game on its first request to a
# server (online/clients/https_module.hpp) and by a wss:// server or client for its TLS pipe
# (online/clients/tls_pipe.hpp), beside the program in a build folder and under lib/ludo when
# installed. LUDO_INSTALLED_MODULES is that folder as seen from the installed program's.
find_package(Boost 1.74 REQUIRED)
add_library(ludo_https MODULE src/online/https/https_module.cpp src/online/https/tls_pipe_module.cpp)
set_target_properties(ludo_https PROPERTIES OUTPUT_NAME ludo-https PREFIX "" CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(ludo_https PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_https PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto Boost::headers)
ludo_warnings(ludo_https)
file(RELATIVE_PATH LUDO_INSTALLED_MODULES /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR}/ludo)

# The services of the game (remote settings, analytics, push, promoted games, ads) and their
# local and http clients, the game server's client among them.
ludo_sources(ONLINE_SOURCES src/online src/online/clients)
add_library(ludo_online STATIC ${ONLINE_SOURCES})
target_link_libraries(ludo_online PUBLIC ludo_fair ludo_rules ludo_engine Boost::headers SQLite::SQLite3 ${CMAKE_DL_LIBS})
target_compile_definitions(ludo_online PRIVATE LUDO_INSTALLED_MODULES="${LUDO_INSTALLED_MODULES}")
target_compile_definitions(ludo_online PUBLIC LUDO_STORE_URL="${LUDO_STORE_URL}" LUDO_RATE_URL="${LUDO_RATE_URL}"
                           LUDO_AD_APP_ID="${LUDO_AD_APP_ID}")
add_dependencies(ludo_online ludo_https)
ludo_warnings(ludo_online)

# The game on the board: the presenter, the pieces, the dice and the board setup.
ludo_sources(GAME_SOURCES src/game)
add_library(ludo_game STATIC ${GAME_SOURCES})
target_link_libraries(ludo_game PUBLIC ludo_rules ludo_board_data ludo_engine)
ludo_warnings(ludo_game)

# The saved game and the dice record.
ludo_sources(STORES_SOURCES src/stores)
add_library(ludo_stores STATIC ${STORES_SOURCES})
target_link_libraries(ludo_stores PUBLIC ludo_rules ludo_board_data ludo_engine)
ludo_warnings(ludo_stores)

ludo_sources(UI_SOURCES src/ui)
add_library(ludo_ui STATIC ${UI_SOURCES})
target_link_libraries(ludo_ui PUBLIC ludo_game ludo_stores ludo_online ludo_fair ludo_rules ludo_board_data ludo_engine)
ludo_warnings(ludo_ui)

# The game server (`ludo serve`): rooms on the rules core, WebSocket with Boost.Beast, logs in SQLite.
# No SDL and no scene.
ludo_sources(SERVER_SOURCES src/server)
add_library(ludo_server STATIC ${SERVER_SOURCES})
target_link_libraries(ludo_server PUBLIC ludo_online ludo_fair ludo_tools ludo_rules ludo_board_data ludo_engine
                      Boost::headers PkgConfig::HIREDIS)
ludo_warnings(ludo_server)

ludo_sources(APP_SOURCES src/app)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
# An object library, so that commands and scenes that register themselves are always linked in.
add_library(ludo_app OBJECT ${APP_SOURCES})
target_link_libraries(ludo_app PUBLIC ludo_ui ludo_server ludo_platform ludo_tools)
ludo_warnings(ludo_app)

add_executable(ludo src/app/main.cpp)
target_link_libraries(ludo PRIVATE ludo_app)
ludo_warnings(ludo)
# The game's own layers carry the optimiser's form; the server's library is linked as it is.
ludo_lto_parts(ludo_sounds ludo_engine ludo_platform ludo_rules ludo_board_data ludo_fair ludo_tools ludo_online
               ludo_game ludo_stores ludo_ui ludo_app)
ludo_lto_program(ludo)
ludo_lto_program(ludo_https)

# Beside the executable, the game finds its resources and art.
add_custom_command(TARGET ludo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_SOURCE_DIR}/PositionsData $<TARGET_FILE_DIR:ludo>/PositionsData
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_SOURCE_DIR}/assets $<TARGET_FILE_DIR:ludo>/assets)
