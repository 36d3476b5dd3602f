# A script's home folder, emptied, with a copy of the position data for the tools to work on and,
# when BACKEND names a prepared backend folder, a copy of it as the local backend (data/backend/),
# so that what a run writes there stays in the build. A services.json or prefs.json in that folder
# goes to the config folder instead, as the settings and preferences of an earlier start.
file(REMOVE_RECURSE "${HOME}")
file(COPY "${SOURCE}/PositionsData" DESTINATION "${HOME}")
if(BACKEND)
  file(MAKE_DIRECTORY "${HOME}/data")
  file(COPY "${BACKEND}/" DESTINATION "${HOME}/data/backend" PATTERN "services.json" EXCLUDE PATTERN "prefs.json" EXCLUDE)
  foreach(config services.json prefs.json)
    if(EXISTS "${BACKEND}/${config}")
      file(COPY "${BACKEND}/${config}" DESTINATION "${HOME}/config")
    endif()
  endforeach()
endif()
