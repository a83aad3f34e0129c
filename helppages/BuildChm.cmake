# cmake -DSOURCE=<help folder> -DWORK=<folder> -DOUTPUT=<help file> -DCODEPAGE=<iconv name>
#       -DCHMCMD=<chmcmd> -DICONV=<iconv> -DVERSION=<program version>
#       -DFILES=<files under SOURCE> -DSTAMP=<chmstamp> -DSOURCE_TIME=<seconds since 1970>
#       -P BuildChm.cmake
# The project, contents and index files are kept in UTF-8 here; the help compiler takes them in
# the code page of the file's language (Shift_JIS for Japanese, Windows-1252 for English), as
# the viewer reads them back. The project file names OUTPUT's file name as its compiled file.
# A page names the program's version as @XQ_VERSION@, filled in here; any other @XQ_...@ left in
# a page stops the build, so that no page shows a placeholder.
if(NOT VERSION MATCHES "^[0-9][0-9.]*$")
  message(FATAL_ERROR "BuildChm.cmake needs the program's version as -DVERSION=, not '${VERSION}'")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(name IN LISTS FILES)
  get_filename_component(folder "${WORK}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(name MATCHES "\\.(hhp|hhc|hhk)$")
    execute_process(COMMAND "${ICONV}" -f UTF-8 -t "${CODEPAGE}" "${SOURCE}/${name}"
                    OUTPUT_FILE "${WORK}/${name}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${SOURCE}/${name} has characters that ${CODEPAGE} cannot hold")
    endif()
  elseif(name MATCHES "\\.html$")
    file(READ "${SOURCE}/${name}" page)
    string(REPLACE "@XQ_VERSION@" "${VERSION}" page "${page}")
    if(page MATCHES "@XQ_[A-Za-z0-9_]*@")
      message(FATAL_ERROR "${SOURCE}/${name}: ${CMAKE_MATCH_0} is no placeholder the build fills in")
    endif()
    file(WRITE "${WORK}/${name}" "${page}")
  else()
    file(COPY "${SOURCE}/${name}" DESTINATION "${folder}")
  endif()
endforeach()

# chmcmd stores the absolute path of each page that the project's [ALIAS] section maps: given the
# project as /proc/self/cwd/XQTM.hhp, that path is /proc/self/cwd/pages/..., wherever the build
# runs. The time it stamps in is set afterwards.
get_filename_component(compiled "${OUTPUT}" NAME)
execute_process(COMMAND "${CHMCMD}" --no-html-scan /proc/self/cwd/XQTM.hhp
                WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE log ERROR_VARIABLE log
                RESULT_VARIABLE failed)
# chmcmd reports a bad project on standard output and may still exit with 0.
if(failed OR NOT EXISTS "${WORK}/${compiled}" OR log MATCHES "[Ee]rror|not found|[Ww]arning")
  message(FATAL_ERROR "chmcmd could not build ${compiled} from ${SOURCE}:\n${log}")
endif()
execute_process(COMMAND "${STAMP}" "${WORK}/${compiled}" "${SOURCE_TIME}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the build time in ${compiled} could not be set")
endif()
file(COPY_FILE "${WORK}/${compiled}" "${OUTPUT}" ONLY_IF_DIFFERENT)
