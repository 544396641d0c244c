# Checks that includes run one way: platform <- toolkit <- app <- host.
#
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
#
# Every quoted include in platform/, toolkit/, app/ and host/ is written from
# the project root ("platform/http_client.h") and names a layer its folder may
# use; the host sees of the app only its entry header and the channel names.
# Fails with one line per refused include.
if(NOT ROOT)
  message(FATAL_ERROR "check_layers: set ROOT to the source tree")
endif()

set(allowed_platform "platform/")
set(allowed_toolkit "platform/;toolkit/")
set(allowed_app "platform/;toolkit/;app/")
set(allowed_host "platform/;toolkit/;host/;app/main.h;app/channel_names.h")

set(refused "")
foreach(layer platform toolkit app host)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
      if(target MATCHES "\\.moc$")
        continue()
      endif()
      set(ok FALSE)
      foreach(prefix ${allowed_${layer}})
        string(LENGTH "${prefix}" length)
        string(SUBSTRING "${target}" 0 ${length} head)
        if(prefix MATCHES "/$" AND head STREQUAL prefix)
          set(ok TRUE)
        elseif(target STREQUAL prefix)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND refused "${source}: \"${target}\" is not allowed in ${layer}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refused)
  list(JOIN refused "\n" text)
  message(FATAL_ERROR "includes against the layers:\n${text}")
endif()
message(STATUS "layers: every include runs one way")
