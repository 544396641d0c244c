# The non-joiner check itself: on a small tree it refuses the words written
# without their non-joiners, whole or in part, in QML and C++ literals, and
# passes the words written right, the comments and the server's own texts.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(text "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check accepted words without their non-joiners:\n${text}")
endif()
set(expected
  "app/views/Genres.qml: \"دستهبندیها\""
  "app/views/Genres.qml: \"دسته‌بندیها\""
  "app/catalog.cpp: \"سریالها\""
  "app/catalog.cpp: \"میشود\"")
foreach(line ${expected})
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not refused: ${line}\n${text}")
  endif()
endforeach()
# "دستهبندی" is refused too, as part of "دستهبندیها"; nothing else is.
string(REGEX MATCHALL "takes its non-joiners" refusals "${text}")
list(LENGTH refusals count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "refused ${count} words, expected 5:\n${text}")
endif()
foreach(passed "فیلمها" "\"دسته‌بندی‌ها\" takes" "\"دسته‌بندی\" takes" "نمی‌شود")
  string(FIND "${text}" "${passed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "refused what is right: ${passed}\n${text}")
  endif()
endforeach()
