# Checks that includes run one way: platform <- toolkit <- app <- host, and
# inside the app: the core <- the features <- the composition root.
#
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
#
# Every quoted include in platform/, toolkit/, app/ and host/ is written from
# the project root ("platform/http_client.h") and names a layer its folder may
# use; the host sees of the app only its entry header and the channel names.
# An include in angle brackets that names one of these folders
# (<app/core/...>) is held to the same rule; the others are the system's and
# the libraries' headers. A path is read with its "." and ".." segments
# resolved, so "app/core/../features/..." is a feature. Every C and C++ source
# and header is read, whatever its suffix (.h, .hpp, .inl, .cpp, .cc ...).
# Inside app/:
# - the files directly under app/ (locator, main, start_route, the core
#   services' registration) are the composition root and may include all of
#   app/;
# - a feature (app/features/feature_x/) may include platform/, toolkit/, the
#   core and its own folder, never another feature;
# - every other folder of app/ (core/, config/, qml/ ...) is the core, which
#   may include platform/, toolkit/ and the core.
# The channel names (app/channel_names.h) are the app's contract with the
# host, so every part of the app may include them.
# Fails with one line per refused include.
if(NOT ROOT)
  message(FATAL_ERROR "check_layers: set ROOT to the source tree")
endif()

# What each layer may include: a folder ("platform/"), a single file
# ("app/main.h") or, for the core, any folder of app/ but features/.
set(allowed_platform "platform/")
set(allowed_toolkit "platform/;toolkit/")
set(allowed_host "platform/;toolkit/;host/;app/main.h;app/channel_names.h")
set(allowed_root "platform/;toolkit/;app/")
set(allowed_core "platform/;toolkit/;app/channel_names.h;core")

# The layer `source` belongs to: the name of its list of allowed includes
# (`zone`) and the folder a refusal names (`folder`).
function(layer_of source zone folder)
  string(REGEX MATCH "^[^/]+" top "${source}")
  if(NOT top STREQUAL "app")
    set(${zone} ${top} PARENT_SCOPE)
    set(${folder} "${top}/" PARENT_SCOPE)
  elseif(source MATCHES "^app/[^/]+$")
    set(${zone} root PARENT_SCOPE)
    set(${folder} "app/" PARENT_SCOPE)
  elseif(source MATCHES "^(app/features/[^/]+/)")
    set(${zone} feature PARENT_SCOPE)
    set(${folder} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    string(REGEX MATCH "^app/[^/]+/" core_folder "${source}")
    set(${zone} core PARENT_SCOPE)
    set(${folder} "${core_folder}" PARENT_SCOPE)
  endif()
endfunction()

# The suffixes of the C, C++ and Objective-C++ sources and headers.
set(source_suffixes h hh hpp hxx h++ inl ipp tpp tcc c cc cpp cxx c++ m mm)

set(refused "")
foreach(layer platform toolkit app host)
  set(patterns "")
  foreach(suffix ${source_suffixes})
    list(APPEND patterns ${ROOT}/${layer}/*.${suffix})
  endforeach()
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${patterns})
  foreach(source ${sources})
    layer_of(${source} zone folder)
    if(zone STREQUAL "feature")
      # A feature: the core and its own folder.
      set(allowed "${allowed_core};${folder}")
    else()
      set(allowed "${allowed_${zone}}")
    endif()
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]*)\"|<([^>]*)>)")
        continue()
      endif()
      set(written "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      set(angled "${CMAKE_MATCH_3}")
      if(written MATCHES "\\.moc$")
        continue()
      endif()
      # "app/core/../features/x.h" is "app/features/x.h"; a path that climbs
      # above the root keeps its leading "..", which no layer allows.
      cmake_path(SET target NORMALIZE "${written}")
      # <QString>, <QCoro/QCoroTask>, <functional>: the system's and the
      # libraries' headers, not ours.
      if(angled AND NOT target MATCHES "^(\\.\\./)*(platform|toolkit|app|host)/")
        continue()
      endif()
      set(ok FALSE)
      foreach(entry ${allowed})
        string(LENGTH "${entry}" length)
        string(SUBSTRING "${target}" 0 ${length} head)
        if(entry STREQUAL "core")
          if(target MATCHES "^app/[^/]+/" AND NOT target MATCHES "^app/features/")
            set(ok TRUE)
          endif()
        elseif(entry MATCHES "/$" AND head STREQUAL entry)
          set(ok TRUE)
        elseif(target STREQUAL entry)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND refused "${source}: \"${written}\" is not allowed in ${folder}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refused)
  # One refusal a line, unwrapped, then the failure.
  list(JOIN refused "\n" text)
  message(NOTICE "${text}")
  list(LENGTH refused count)
  message(FATAL_ERROR "${count} includes against the layers")
endif()
message(STATUS "layers: every include runs one way")
