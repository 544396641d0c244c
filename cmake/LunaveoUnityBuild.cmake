# Unity build: with LUNAVEO_UNITY_BUILD on (the default of the Checked build
# that CI runs), the libraries compile the C++ sources of one folder as one
# unit, so the headers, templates and inline functions they share are parsed
# and optimised once per folder instead of once per file. The QML compiler's
# output is merged the same way, by the folder of its .qml files.
#
# A folder, not a batch of N files in name order, is the unit, so a new file
# never moves other files into a different unit: the file-local names
# (anonymous namespaces, static functions and variables) of the .cpp files of
# one folder must differ, and a clash shows as soon as the clashing file is
# added. A source that cannot share a unit sets SKIP_UNITY_BUILD_INCLUSION.
# Developers build without it by default: a change would recompile the whole
# folder.

# lunaveo_unity_build(<target>): call after the target's sources are all
# added and after lunaveo_skip_precompiled_headers_for_glib().
function(lunaveo_unity_build target)
  if(NOT LUNAVEO_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    # Resource files (qrc_*.cpp) each define the same static arrays; only
    # the QML compiler's output is merged among the generated sources.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
    if(generated AND NOT path MATCHES "/\\.rcc/qmlcache/")
      continue()
    endif()
    # Sources that include GLib compile without the precompiled header, which
    # a unit always uses.
    get_source_file_property(skip_pch ${source} SKIP_PRECOMPILE_HEADERS)
    if(skip_pch)
      continue()
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH group ${CMAKE_BINARY_DIR} ${folder})
    if(NOT generated)
      file(RELATIVE_PATH group ${CMAKE_SOURCE_DIR} ${folder})
    endif()
    string(MAKE_C_IDENTIFIER "${group}" group)
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC warns of a type that has a member of a file-local type when the type
  # is not defined in the main file, as no merged file is; a coroutine's frame
  # is such a type. A file compiled on its own cannot raise the warning.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
