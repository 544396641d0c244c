# Lints the app's QML with Qt's qmllint: names used without qualification
# (a delegate's implicit model data, a parent's property reached from a
# child, a name nothing declares), imports that cannot be found, and the
# other checks that read the QML alone.
#
#   cmake -DROOT=<source tree> -DQMLLINT=<qmllint> -DIMPORT=<build>/qml -P cmake/check_qmllint.cmake
#
# IMPORT holds the built Lunaveo module (its qmldir and types). The checks
# of types and properties stay off: they would need type information the
# C++ side's QObject-typed properties do not give.
#
# qmllint 6.4 also reports each use of one of the file's own ids inside a
# component (a delegate, a Loader's component, a view's header) as
# unqualified, though such ids are in scope there; the pragma that tells it
# so (ComponentBehavior: Bound) stops Loader.sourceComponent from creating
# anything on 6.4. Those findings pass; every other one fails the check.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT OR NOT QMLLINT OR NOT IMPORT)
  message(FATAL_ERROR "check_qmllint: set ROOT, QMLLINT and IMPORT")
endif()

if(FILES)
  set(qml_files ${FILES})
else()
  file(GLOB_RECURSE qml_files RELATIVE ${ROOT} ${ROOT}/app/*.qml)
  list(SORT qml_files)
endif()

execute_process(
  COMMAND ${QMLLINT} -I ${IMPORT}
    --unqualified warning --import warning --with warning --alias warning
    --inheritance-cycle warning --required warning --signal warning --deprecated warning --plugin warning
    --type disable --property disable --compiler disable --controls-sanity disable
    --multiple-attached-objects disable --deferred-property-id disable --unused-imports disable
    --multiline-strings disable
    ${qml_files}
  WORKING_DIRECTORY ${ROOT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
set(text "${out}${err}")
# No list splitting inside the text below.
string(REPLACE ";" "\\;" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# `utf16_prefix(<line> <units> <out>)`: the first `units` UTF-16 code units
# of `line` (UTF-8), the way qmllint counts columns.
function(utf16_prefix line units out)
  string(HEX "${line}" hex)
  string(LENGTH "${hex}" hex_length)
  set(at 0)
  set(counted 0)
  while(counted LESS units AND at LESS hex_length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    if(byte MATCHES "^[0-7]")
      set(step 2)
      set(count 1)
    elseif(byte MATCHES "^[cd]")
      set(step 4)
      set(count 1)
    elseif(byte MATCHES "^e")
      set(step 6)
      set(count 1)
    else()
      set(step 8)
      set(count 2)
    endif()
    math(EXPR at "${at} + ${step}")
    math(EXPR counted "${counted} + ${count}")
  endwhile()
  math(EXPR bytes "${at} / 2")
  string(SUBSTRING "${line}" 0 ${bytes} prefix)
  set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

set(refused "")
list(LENGTH lines count)
set(index 0)
while(index LESS count)
  list(GET lines ${index} line)
  math(EXPR index "${index} + 1")
  if(NOT line MATCHES "^Warning: ([^:]+):([0-9]+):([0-9]+): (.*)$")
    if(line MATCHES "^Warning: ")
      list(APPEND refused "${line}")
    endif()
    continue()
  endif()
  set(file "${CMAKE_MATCH_1}")
  set(column "${CMAKE_MATCH_3}")
  set(message "${CMAKE_MATCH_4}")
  set(where "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}:${CMAKE_MATCH_3}")
  if(NOT message STREQUAL "Unqualified access" OR index GREATER_EQUAL count)
    list(APPEND refused "${where}: ${message}")
    continue()
  endif()
  # The source line and the carets under the name follow the warning.
  list(GET lines ${index} source_line)
  math(EXPR caret_index "${index} + 1")
  set(carets "")
  if(caret_index LESS count)
    list(GET lines ${caret_index} caret_line)
    string(REGEX MATCH "\\^+" carets "${caret_line}")
  endif()
  string(LENGTH "${carets}" name_length)
  math(EXPR before "${column} - 1")
  utf16_prefix("${source_line}" ${before} prefix)
  string(LENGTH "${prefix}" prefix_bytes)
  string(SUBSTRING "${source_line}" ${prefix_bytes} ${name_length} name)
  set(own_id FALSE)
  if(name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    if(NOT DEFINED ids_of_${file})
      file(READ ${ROOT}/${file} qml_text)
      string(REGEX MATCHALL "[ \t\n{;]id[ \t]*:[ \t]*[A-Za-z_][A-Za-z0-9_]*" found "${qml_text}")
      set(ids "")
      foreach(entry ${found})
        string(REGEX REPLACE "^.*:[ \t]*" "" id "${entry}")
        list(APPEND ids ${id})
      endforeach()
      set(ids_of_${file} "${ids}")
    endif()
    if(name IN_LIST ids_of_${file})
      set(own_id TRUE)
    endif()
  endif()
  if(NOT own_id)
    list(APPEND refused "${where}: unqualified access to \"${name}\"")
  endif()
endwhile()

if(refused)
  list(JOIN refused "\n" report)
  message(NOTICE "${report}")
  list(LENGTH refused refused_count)
  message(FATAL_ERROR "${refused_count} qmllint findings in the app's QML")
endif()
if(NOT result EQUAL 0)
  # Only the pass-over findings failed qmllint's own verdict.
  message(STATUS "qmllint: only uses of the file's own ids inside its components")
endif()
message(STATUS "qmllint: the app's QML is clean")
