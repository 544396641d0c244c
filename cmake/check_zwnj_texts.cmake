# Checks that the app's texts write their Persian words with the zero-width
# non-joiners (U+200C) they take: "دسته‌بندی‌ها", never "دستهبندیها" nor
# "دسته‌بندیها".
#
#   cmake -DROOT=<source tree> -P cmake/check_zwnj_texts.cmake
#
# The words are those of ROOT/cmake/zwnj_words.tsv, one a line: the word as
# written without its non-joiners, a tab, the word as Persian writes it. The
# check reads the string literals of app/**/*.qml, *.js, *.cpp and *.h (not
# the comment lines). A text the server owns (one the app compares with or
# sends to it) keeps the server's form: ROOT/cmake/zwnj_server_texts.tsv lists
# those, one a line: the file, a tab, the word as written there (lines that
# begin with "#" are comments).
# Fails with one line per word written without a non-joiner it takes.
cmake_policy(SET CMP0057 NEW)
if(NOT ROOT)
  message(FATAL_ERROR "check_zwnj_texts: set ROOT to the source tree")
endif()
# U+200C, between the quotes.
set(nonjoiner "‌")

# The words: for each, a pattern that matches it with or without each of its
# non-joiners, and the form it must take.
file(STRINGS ${ROOT}/cmake/zwnj_words.tsv rows ENCODING UTF-8)
set(count 0)
foreach(row ${rows})
  if(NOT row MATCHES "^([^\t]+)\t([^\t]+)$")
    message(FATAL_ERROR "zwnj_words.tsv: not two words: ${row}")
  endif()
  set(joined "${CMAKE_MATCH_1}")
  set(written "${CMAKE_MATCH_2}")
  string(REPLACE "${nonjoiner}" "" bare "${written}")
  if(NOT bare STREQUAL joined OR written STREQUAL joined)
    message(FATAL_ERROR "zwnj_words.tsv: \"${written}\" is not \"${joined}\" with non-joiners")
  endif()
  string(REPLACE "${nonjoiner}" "(${nonjoiner})?" pattern "${written}")
  set(written_${count} "${written}")
  set(pattern_${count} "${pattern}")
  math(EXPR count "${count} + 1")
endforeach()

set(allowed "")
if(EXISTS ${ROOT}/cmake/zwnj_server_texts.tsv)
  file(STRINGS ${ROOT}/cmake/zwnj_server_texts.tsv allowed ENCODING UTF-8)
endif()

set(refused "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/app/*.qml ${ROOT}/app/*.js ${ROOT}/app/*.cpp ${ROOT}/app/*.h)
list(SORT sources)
foreach(source ${sources})
  file(READ ${ROOT}/${source} content)
  # Comment lines quote texts in either form; the literals are what is shown.
  string(REGEX REPLACE "(^|\n)[ \t]*(//|/?\\*)[^\n]*" "\\1" content "${content}")
  string(REGEX MATCHALL "\"([^\"\\\\\n]|\\\\.)*\"" literals "${content}")
  string(JOIN "\n" literals ${literals})
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(REGEX MATCHALL "${pattern_${i}}" found "${literals}")
    foreach(word ${found})
      if(NOT word STREQUAL written_${i} AND NOT "${source}\t${word}" IN_LIST allowed)
        list(APPEND refused "${source}: \"${word}\" takes its non-joiners: \"${written_${i}}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refused)
  list(REMOVE_DUPLICATES refused)
  foreach(line ${refused})
    message(NOTICE "${line}")
  endforeach()
  list(LENGTH refused n)
  message(FATAL_ERROR "${n} Persian words written without their zero-width non-joiners")
endif()
