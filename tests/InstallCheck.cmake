# cmake -DBUILD=<build dir> -DPREFIX=<empty prefix> -P InstallCheck.cmake
# Installs the build under PREFIX and checks that skry and its manual page are where they belong.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(installed bin/skry share/man/man1/skry.1)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "${installed} is not installed under ${PREFIX}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
