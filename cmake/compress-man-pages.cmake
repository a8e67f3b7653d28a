# Run by CPack on the staged files before it packs them: every manual page is
# compressed with gzip -9n, as Debian installs them (-n: no name or time in
# the header, so that the package is the same from build to build).
find_program(GZIP_PROGRAM gzip)
if(NOT GZIP_PROGRAM)
  message(WARNING "gzip not found: the manual pages are packed uncompressed")
  return()
endif()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -f ${page} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${page}")
  endif()
endforeach()
