# A script's home folder, emptied, with a copy of the position data for the tools to work on.
file(REMOVE_RECURSE "${HOME}")
file(COPY "${SOURCE}/PositionsData" DESTINATION "${HOME}")
