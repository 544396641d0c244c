# The non-joiner check itself: on a small tree it refuses the words written
# without their non-joiners, whole or in part, in QML and C++ literals, and
# passes the words written right, the comments and the server's own texts.
include(${CMAKE_CURRENT_LIST_DIR}/expect_refusals.cmake)
run_refusing_check(text "words without their non-joiners")
# "دستهبندی" is refused too, as part of "دستهبندیها"; nothing else is.
expect_refusals("${text}" "takes its non-joiners"
  "app/views/Genres.qml: \"دستهبندیها\""
  "app/views/Genres.qml: \"دسته‌بندیها\""
  "app/views/Genres.qml: \"دستهبندی\""
  "app/catalog.cpp: \"سریالها\""
  "app/catalog.cpp: \"میشود\"")
foreach(passed "فیلمها" "\"دسته‌بندی‌ها\" takes" "\"دسته‌بندی\" takes" "نمی‌شود")
  string(FIND "${text}" "${passed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "refused what is right: ${passed}\n${text}")
  endif()
endforeach()
