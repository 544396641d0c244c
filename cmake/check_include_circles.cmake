# Checks that no two parts of the app include each other, directly or round
# a longer circle.
#
#   cmake -DROOT=<source tree> -P cmake/check_include_circles.cmake
#
# A part is a file pair (x.h with x.cpp, or a header alone); it includes
# another part when one of its files includes that part's header (quoted or
# in angle brackets, written from the project root, "." and ".." resolved).
# Parts that include each other cannot be understood, tested or changed one
# at a time. Fails with one line per circle, naming its parts.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "check_include_circles: set ROOT to the source tree")
endif()

# Circles known and being taken apart; the check passes a circle only when
# all its parts are listed here. The watch party's controller and its sync
# still include each other.
set(known_circle_parts
  app/features/feature_watch_party/presentation/watch_party_controller
  app/features/feature_watch_party/sync/watch_party_sync_controller
  app/features/feature_watch_party/sync/watch_party_playback_binding
  app/features/feature_watch_party/voice/watch_party_voice_controller)

set(source_suffixes h hh hpp hxx h++ inl ipp tpp tcc c cc cpp cxx c++ m mm)
set(patterns "")
foreach(suffix ${source_suffixes})
  list(APPEND patterns ${ROOT}/app/*.${suffix})
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${patterns})

# The graph: for each part (by its C identifier `id`) its name `name_<id>`
# and the ids of the parts it includes, `out_<id>`; `in_<id>` the reverse.
set(parts "")
foreach(source ${sources})
  string(REGEX REPLACE "\\.[^./]+$" "" part "${source}")
  string(MAKE_C_IDENTIFIER "${part}" id)
  if(NOT DEFINED name_${id})
    set(name_${id} "${part}")
    list(APPEND parts ${id})
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]*)\"|<([^>]*)>)")
      continue()
    endif()
    cmake_path(SET target NORMALIZE "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    if(NOT target MATCHES "^app/")
      continue()
    endif()
    string(REGEX REPLACE "\\.[^./]+$" "" included "${target}")
    string(MAKE_C_IDENTIFIER "${included}" to)
    if(to STREQUAL id)
      continue()
    endif()
    list(APPEND out_${id} ${to})
    list(APPEND in_${to} ${id})
  endforeach()
endforeach()
foreach(id ${parts})
  list(REMOVE_DUPLICATES out_${id})
  list(REMOVE_DUPLICATES in_${id})
  set(alive_${id} TRUE)
endforeach()

# A part that includes no living part, or that no living part includes, is on
# no circle: it dies. What lives at the end lies on circles or between them.
set(living ${parts})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(still "")
  foreach(id ${living})
    set(has_out FALSE)
    foreach(to ${out_${id}})
      if(alive_${to})
        set(has_out TRUE)
        break()
      endif()
    endforeach()
    set(has_in FALSE)
    if(has_out)
      foreach(from ${in_${id}})
        if(alive_${from})
          set(has_in TRUE)
          break()
        endif()
      endforeach()
    endif()
    if(has_out AND has_in)
      list(APPEND still ${id})
    else()
      set(alive_${id} FALSE)
      set(changed TRUE)
    endif()
  endforeach()
  set(living ${still})
endwhile()

# The circles: the living parts that reach each other, one group each.
# `reach(<start> <edges> <out>)` lists the living parts reachable from start
# along out_ or in_ edges.
function(reach start edges out)
  set(seen ${start})
  set(queue ${start})
  while(queue)
    list(POP_FRONT queue id)
    foreach(next ${${edges}_${id}})
      if(alive_${next} AND NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND queue ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(refused "")
set(placed "")
foreach(id ${living})
  if(id IN_LIST placed)
    continue()
  endif()
  reach(${id} out forward)
  reach(${id} in backward)
  set(circle "")
  foreach(member ${forward})
    if(member IN_LIST backward)
      list(APPEND circle ${member})
    endif()
  endforeach()
  list(APPEND placed ${circle})
  list(LENGTH circle size)
  if(size LESS 2)
    continue()
  endif()
  set(names "")
  set(known TRUE)
  foreach(member ${circle})
    list(APPEND names "${name_${member}}")
    if(NOT name_${member} IN_LIST known_circle_parts)
      set(known FALSE)
    endif()
  endforeach()
  if(known)
    continue()
  endif()
  list(SORT names)
  list(JOIN names " <-> " text)
  list(APPEND refused "include circle: ${text}")
endforeach()

if(refused)
  list(JOIN refused "\n" text)
  message(NOTICE "${text}")
  list(LENGTH refused count)
  message(FATAL_ERROR "${count} include circles in app/")
endif()
message(STATUS "include circles: no part of app/ includes itself round a circle")
