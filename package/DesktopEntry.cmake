# The package's desktop entry, made from the one of resources/. Each Exec line there, the main
# section's and every action's, is XQTM followed by that line's own arguments; here the command
# on the PATH, xqtm, takes the place of XQTM and the arguments stay as they are, so that each
# action keeps its own command. An Exec line that starts anything else stops the build.
#   include(DesktopEntry.cmake) and xq_package_desktop_entry(<source entry> <output>), or
#   cmake -DSOURCE=<source entry> -DOUTPUT=<output> -P DesktopEntry.cmake
function(xq_package_desktop_entry source output)
  file(READ "${source}" entry)
  # Every line, the first too, is matched with the newline before it and the one after it.
  string(PREPEND entry "\n")
  string(APPEND entry "\n")
  # The rewritten lines are marked with a carriage return after "Exec=", which no line of a
  # desktop entry holds, until the other Exec lines are known to be none.
  string(REGEX REPLACE "\nExec=XQTM([ \n])" "\nExec=\rxqtm\\1" entry "${entry}")
  if(entry MATCHES "\nExec=([^\r\n][^\n]*)?\n")
    string(STRIP "${CMAKE_MATCH_0}" line)
    message(FATAL_ERROR "${source}: the Exec line '${line}' does not start XQTM")
  endif()
  string(REPLACE "\nExec=\r" "\nExec=" entry "${entry}")
  string(REGEX REPLACE "^\n+" "" entry "${entry}")
  string(REGEX REPLACE "\n+$" "\n" entry "${entry}")
  file(CONFIGURE OUTPUT "${output}" CONTENT "${entry}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SOURCE OR NOT OUTPUT)
    message(FATAL_ERROR
            "usage: cmake -DSOURCE=<source entry> -DOUTPUT=<output> -P DesktopEntry.cmake")
  endif()
  xq_package_desktop_entry("${SOURCE}" "${OUTPUT}")
endif()
