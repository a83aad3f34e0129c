# cmake -DSOURCE=<help folder> -DWORK=<folder> -DOUTPUT=<XQTM.chm> -DCHMCMD=<chmcmd> -DICONV=<iconv>
#       -DFILES=<files under SOURCE> -P BuildChm.cmake
# The project, contents and index files are kept in UTF-8 here; the help compiler takes them in
# the code page of the file's language (Shift_JIS), as the viewer reads them back.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(name IN LISTS FILES)
  get_filename_component(folder "${WORK}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(name MATCHES "\\.(hhp|hhc|hhk)$")
    execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP932 "${SOURCE}/${name}"
                    OUTPUT_FILE "${WORK}/${name}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${name} has characters that Shift_JIS cannot hold")
    endif()
  else()
    file(COPY "${SOURCE}/${name}" DESTINATION "${folder}")
  endif()
endforeach()

execute_process(COMMAND "${CHMCMD}" --no-html-scan XQTM.hhp
                WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE log ERROR_VARIABLE log
                RESULT_VARIABLE failed)
# chmcmd reports a bad project on standard output and may still exit with 0.
if(failed OR NOT EXISTS "${WORK}/XQTM.chm" OR log MATCHES "[Ee]rror|not found|[Ww]arning")
  message(FATAL_ERROR "chmcmd could not build XQTM.chm:\n${log}")
endif()
file(COPY_FILE "${WORK}/XQTM.chm" "${OUTPUT}" ONLY_IF_DIFFERENT)
