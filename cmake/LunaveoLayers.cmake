# The layers of the source tree and what each may include. Every target gets
# an include folder of its own that holds only the layers below it (as links
# to the source folders), so "#include "app/..."" does not compile in
# platform/ or toolkit/, and host/ sees only the app's entry header and the
# channel names. cmake/check_layers.cmake (the `layers` test) checks the same
# direction on the sources themselves, and inside app/ the direction the
# include folders cannot hold: the core below the features, each feature
# apart from the others, the composition root above both (see app/README.md).
set(LUNAVEO_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# lunaveo_include_root(<name> <entry>...) makes ${LUNAVEO_INCLUDE_ROOTS}/<name>
# with one link per entry: a top-level source folder ("platform") or a single
# file ("app/main.h").
function(lunaveo_include_root name)
  set(dir ${LUNAVEO_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(entry ${ARGN})
    get_filename_component(parent ${entry} DIRECTORY)
    if(parent)
      file(MAKE_DIRECTORY ${dir}/${parent})
    endif()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${dir}/${entry} SYMBOLIC)
  endforeach()
endfunction()

lunaveo_include_root(platform platform)
lunaveo_include_root(toolkit platform toolkit)
lunaveo_include_root(app platform toolkit app)
lunaveo_include_root(host platform toolkit host app/main.h app/channel_names.h)
