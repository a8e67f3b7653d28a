# Run by CPack on the staged files before it packs them: the documentation
# folder as Debian wants it. The licence becomes the package's copyright
# file, in Debian's machine-readable format, and the changelog is packed as
# changelog.Debian.gz. Every file is written with mode 0644 whatever the
# umask of the one who builds.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_SELVORIN_DOCDIR}")
set(debian "${CPACK_SELVORIN_SOURCE_DIR}/cmake/debian")
set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The changelog's latest entry names the package's version.
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(STRINGS "${debian}/changelog" latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\) ")
  message(FATAL_ERROR "${debian}/changelog: the first line is not an entry's heading: ${latest}")
elseif(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "${debian}/changelog: the latest entry is ${CMAKE_MATCH_1}, "
                      "the package ${version}: add an entry for it")
endif()

# LICENSE: its title, the copyright line, then the licence's text.
file(READ "${doc}/LICENSE" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "${doc}/LICENSE: no line \"Copyright (c) YEAR HOLDER\" before the text")
endif()
set(SELVORIN_COPYRIGHT "${CMAKE_MATCH_1}")
# In the copyright file the text is indented by a space, and an empty line
# is a lone full stop.
string(STRIP "${CMAKE_MATCH_2}" text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " SELVORIN_LICENSE_TEXT " ${text}")
configure_file("${debian}/copyright.in" "${doc}/copyright" @ONLY)
# The copyright file carries the licence: one copy in the package.
file(REMOVE "${doc}/LICENSE")

configure_file("${debian}/changelog" "${doc}/changelog.Debian" COPYONLY)
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian" PERMISSIONS ${mode})
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -f "${doc}/changelog.Debian" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${doc}/changelog.Debian")
endif()
