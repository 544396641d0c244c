# The layer check itself: on a small tree with one include of each kind that
# runs against the layers, it fails and names exactly those includes.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(text "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check accepted includes against the layers:\n${text}")
endif()
set(expected
  "platform/clock.h: \"toolkit/async.h\""
  "toolkit/router.cpp: \"app/locator.h\""
  "app/locator.cpp: \"router.h\""
  "app/locator.cpp: \"host/main_host_window.h\""
  "host/main.cpp: \"app/core/services/app_startup.h\"")
foreach(line ${expected})
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not refused: ${line}\n${text}")
  endif()
endforeach()
string(REGEX MATCHALL "is not allowed" refusals "${text}")
list(LENGTH refusals count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "refused ${count} includes, expected ${wanted}:\n${text}")
endif()
