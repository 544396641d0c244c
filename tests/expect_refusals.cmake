# What the tests of the source checks share.
#
# `run_refusing_check(<var> <what>)` runs the check CHECK on the tree FIXTURE
# and puts its output in <var>; it fails, naming <what>, if the check passes.
function(run_refusing_check var what)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check accepted ${what}:\n${out}${err}")
  endif()
  set(${var} "${out}${err}" PARENT_SCOPE)
endfunction()

# `expect_refusals(<output> <mark>
# <line>...)` fails unless the check's output names each line and refuses
# exactly as many things as there are lines (counted by `mark`, the text each
# refusal carries).
function(expect_refusals text mark)
  foreach(line ${ARGN})
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "not refused: ${line}\n${text}")
    endif()
  endforeach()
  string(REGEX MATCHALL "${mark}" refusals "${text}")
  list(LENGTH refusals count)
  list(LENGTH ARGN wanted)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "refused ${count}, expected ${wanted}:\n${text}")
  endif()
endfunction()
