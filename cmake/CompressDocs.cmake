# CPack runs this before it builds a package: the manual page and the Debian changelog of the
# staging tree are compressed with gzip -9n, as Debian keeps them (no time stamp, so the same
# bytes every time). Windows packages hold neither.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/(man/man1/skry\\.1|doc/skry/changelog)$")
foreach(file IN LISTS staged)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endforeach()
