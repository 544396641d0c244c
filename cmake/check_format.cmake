# Checks that the C++ sources keep the project's style (.clang-format at the
# root), as clang-format 16 writes it.
#
#   cmake -DROOT=<source tree> [-DCLANG_FORMAT=clang-format-16] -P cmake/check_format.cmake
#
# Reads every C and C++ source and header of platform/, toolkit/, app/,
# host/, tests/ and bench/ (not the fixtures of the source checks, which hold
# what those checks refuse) and fails with one line per file that
# clang-format would change. `clang-format-16 -i <file>` writes it so.
if(NOT ROOT)
  message(FATAL_ERROR "check_format: set ROOT to the source tree")
endif()
if(NOT CLANG_FORMAT)
  find_program(CLANG_FORMAT NAMES clang-format-16 REQUIRED)
endif()

set(patterns "")
foreach(folder platform toolkit app host tests bench)
  foreach(suffix h hh hpp hxx inl cpp cc cxx)
    list(APPEND patterns ${ROOT}/${folder}/*.${suffix})
  endforeach()
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${patterns})
list(FILTER sources EXCLUDE REGEX "^tests/fixtures/")

# One clang-format run for a batch of files; it names each place it would
# change.
set(unformatted "")
set(batch "")
list(LENGTH sources left)
foreach(source ${sources})
  list(APPEND batch ${source})
  math(EXPR left "${left} - 1")
  list(LENGTH batch size)
  if(size LESS 200 AND left GREATER 0)
    continue()
  endif()
  execute_process(
    COMMAND ${CLANG_FORMAT} --style=file --dry-run ${batch}
    WORKING_DIRECTORY ${ROOT}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "check_format: ${CLANG_FORMAT} failed:\n${err}")
  endif()
  string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: warning: code should be clang-formatted" places "${err}")
  foreach(place ${places})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: warning: .*$" "" file "${place}")
    list(APPEND unformatted ${file})
  endforeach()
  set(batch "")
endforeach()

if(unformatted)
  list(REMOVE_DUPLICATES unformatted)
  list(JOIN unformatted "\n" text)
  message(NOTICE "${text}")
  list(LENGTH unformatted count)
  message(FATAL_ERROR "${count} files are not formatted as .clang-format says (clang-format-16 -i <file>)")
endif()
message(STATUS "format: every C++ file keeps the project's style")
