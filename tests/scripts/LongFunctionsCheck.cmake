# cmake -DPYTHON=<python3> -DSCRIPT=<scripts/long-functions> -DSAMPLE=<tests/scripts/long-functions>
#       -P LongFunctionsCheck.cmake
# Runs the check on the sample tree with a limit of 5 lines: it lists what expected.txt lists,
# fails when --fail-in names the folder "split", and passes when it names "done" alone.
file(READ ${SAMPLE}/expected.txt listing)
foreach(case "split;1" "done;0")
  list(GET case 0 folder)
  list(GET case 1 expected_status)
  execute_process(COMMAND ${PYTHON} -S ${SCRIPT} --limit 5 --fail-in ${folder} ${SAMPLE}/src
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}" "${listing}" at)
  if(NOT status EQUAL expected_status OR NOT at EQUAL 0)
    message(FATAL_ERROR "--fail-in ${folder}: status ${status} (not ${expected_status}), "
                        "output:\n${out}${err}\nexpected it to begin with:\n${listing}")
  endif()
endforeach()
