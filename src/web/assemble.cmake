# The web page, one file: the template with its style, its icon and one
# script, the two programs' modules followed by the page's code (the worker
# is made from that same script). Run as
#   cmake -DSOURCE=src/web -DOUT=DIR -DORBIT=selvorin-orbit.js -DPLOT=selvorin-plot.js -P assemble.cmake
foreach(name SOURCE OUT ORBIT PLOT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "assemble.cmake needs -D${name}=...")
  endif()
endforeach()
file(READ ${SOURCE}/index.html.in page)
file(READ ${SOURCE}/page.css style)
file(READ ${SOURCE}/page.js code)
file(READ ${SOURCE}/icon.svg icon)
file(READ ${ORBIT} orbit)
file(READ ${PLOT} plot)
# Inside a <script> element nothing may close it early.
foreach(part orbit plot code)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} script holds \"</script\": it cannot be put inside the page")
  endif()
endforeach()
# The icon as a data: address, declared by the page, so that the browser asks
# for no other.
string(REGEX REPLACE "\n[ ]*" " " icon "${icon}")
string(REPLACE "%" "%25" icon "${icon}")
string(REPLACE "#" "%23" icon "${icon}")
string(REPLACE "\"" "'" icon "${icon}")
string(STRIP "${icon}" icon)
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@ICON@" "data:image/svg+xml,${icon}" page "${page}")
string(REPLACE "@SCRIPT@" "${orbit}\n${plot}\n${code}" page "${page}")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/index.html "${page}")
