# Checks that the QML of the app keeps to the layers its C++ keeps to: a
# feature's views use the core's types and their own feature's, never another
# feature's; the core's views use no feature's.
#
#   cmake -DROOT=<source tree> -P cmake/check_qml_layers.cmake
#
# A type belongs to the folder that defines it: a QML file (its type is its
# file name) or a C++ header whose class is a QML type (QML_ELEMENT, the name
# of QML_NAMED_ELEMENT, a singleton alike; a value type by its QML_VALUE_TYPE
# name). Every QML file under app/ is read without its comments and string
# literals, and each type name it spells is looked up:
# - a file of a feature (app/features/feature_x/) may use the core's types and
#   those of its own folder;
# - a file anywhere else in app/ but directly under it (the core) may use the
#   core's types;
# - a file directly under app/ (the composition root) may use everything.
# A feature's page that another part opens is found through the route table
# (AppRoutes.screenUrl), by name, not named as a type.
# Fails with one line per refused use.
if(NOT ROOT)
  message(FATAL_ERROR "check_qml_layers: set ROOT to the source tree")
endif()

# The folder a file of app/ belongs to: app/features/feature_x/ for a
# feature, app/ for the composition root, "core" for the rest.
function(owner_of source out)
  if(source MATCHES "^(app/features/[^/]+/)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(source MATCHES "^app/[^/]+$")
    set(${out} "app/" PARENT_SCOPE)
  else()
    set(${out} "core" PARENT_SCOPE)
  endif()
endfunction()

# The QML files' types.
file(GLOB_RECURSE qml_files RELATIVE ${ROOT} ${ROOT}/app/*.qml)
foreach(file ${qml_files})
  get_filename_component(name ${file} NAME_WE)
  owner_of(${file} owner)
  set(type_${name} ${owner})
endforeach()

# The C++ types QML sees. A header is read as a stream of class heads and
# registration macros: QML_ELEMENT names the class whose head came last.
set(header_suffixes h hh hpp hxx h++ inl)
set(patterns "")
foreach(suffix ${header_suffixes})
  list(APPEND patterns ${ROOT}/app/*.${suffix})
endforeach()
file(GLOB_RECURSE headers RELATIVE ${ROOT} ${patterns})
foreach(header ${headers})
  file(READ ${ROOT}/${header} text)
  if(NOT text MATCHES "QML_(ELEMENT|NAMED_ELEMENT|VALUE_TYPE)")
    continue()
  endif()
  owner_of(${header} owner)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL
    "(class|struct|namespace)[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*|QML_ELEMENT|QML_(NAMED_ELEMENT|VALUE_TYPE)[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*"
    marks "${text}")
  set(head "")
  foreach(mark ${marks})
    if(mark MATCHES "^(class|struct|namespace)[ \t\r\n]+([A-Za-z0-9_]+)$")
      set(head ${CMAKE_MATCH_2})
    elseif(mark STREQUAL "QML_ELEMENT" AND head)
      set(type_${head} ${owner})
    elseif(mark MATCHES "^QML_NAMED_ELEMENT.*\\([ \t]*([A-Za-z0-9_]+)$")
      set(type_${CMAKE_MATCH_1} ${owner})
    elseif(mark MATCHES "^QML_VALUE_TYPE.*\\([ \t]*([A-Za-z0-9_]+)$")
      set(value_type_${CMAKE_MATCH_1} ${owner})
    endif()
  endforeach()
endforeach()

# Comments, strings and template literals of QML and JavaScript, which name no
# type.
set(quiet "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|`[^`]*`")

set(refused "")
foreach(file ${qml_files})
  owner_of(${file} owner)
  if(owner STREQUAL "app/")
    continue()
  endif()
  file(READ ${ROOT}/${file} text)
  string(REGEX REPLACE "${quiet}" " " text "${text}")
  # Every identifier whole (so "myHomeView" is not "HomeView"); a value type
  # only where a property is declared with it.
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${text}")
  set(uses "")
  foreach(word ${words})
    if(DEFINED type_${word})
      list(APPEND uses ${word})
    endif()
  endforeach()
  string(REGEX MATCHALL "property[ \t]+(list[ \t]*<[ \t]*)?[a-z][A-Za-z0-9_]*" declared "${text}")
  foreach(declaration ${declared})
    string(REGEX MATCH "[A-Za-z0-9_]+$" word "${declaration}")
    if(DEFINED value_type_${word})
      set(type_${word} ${value_type_${word}})
      list(APPEND uses ${word})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES uses)
  foreach(word ${uses})
    set(home ${type_${word}})
    if(home STREQUAL "core" OR home STREQUAL owner)
      continue()
    endif()
    if(owner STREQUAL "core")
      set(folder "the core")
    else()
      set(folder "${owner}")
    endif()
    list(APPEND refused "${file}: ${word} (${home}) is not allowed in ${folder}")
  endforeach()
endforeach()

if(refused)
  list(JOIN refused "\n" text)
  message(NOTICE "${text}")
  list(LENGTH refused count)
  message(FATAL_ERROR "${count} QML uses against the layers")
endif()
message(STATUS "qml layers: every QML view uses its own feature's types and the core's")
