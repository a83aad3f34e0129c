# cmake -DSOURCE=<fixture project folder> -DWORK=<folder> -DOUTPUT=<help file> -DCHMCMD=<chmcmd>
#       -P BuildFixture.cmake
# Compiles the fixture's project as it is, with chmcmd's own defaults, into OUTPUT: the viewer's
# tests read what the help compiler really writes.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}")
execute_process(COMMAND "${CHMCMD}" XQTM.hhp WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE failed)
# chmcmd reports a bad project on standard output and may still exit with 0.
if(failed OR NOT EXISTS "${WORK}/XQTM.chm" OR log MATCHES "[Ee]rror|not found|[Ww]arning")
  message(FATAL_ERROR "chmcmd could not build the fixture from ${SOURCE}:\n${log}")
endif()
file(COPY_FILE "${WORK}/XQTM.chm" "${OUTPUT}" ONLY_IF_DIFFERENT)
