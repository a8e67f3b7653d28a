# The programs as modules of the web page: each one .js file holding its
# WebAssembly (so that the page works from file:// too), made afresh by the
# page for each run (a program's globals start clean), on files in memory,
# its main called with the argv the page builds, its standard streams handed
# to the page byte by byte (web_environment.js).
add_link_options(-sSINGLE_FILE=1 -sMODULARIZE=1 -sENVIRONMENT=web,worker -sFORCE_FILESYSTEM=1
                 -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sALLOW_MEMORY_GROWTH=1
                 -sEXPORTED_FUNCTIONS=_main,_umask -sEXPORTED_RUNTIME_METHODS=callMain,FS
                 --pre-js ${PROJECT_SOURCE_DIR}/src/web/web_environment.js)
