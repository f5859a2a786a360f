# Embeds files into the binary so that the program runs from any folder.
# grassroad_embed(<target> <base-dir> <glob>...) generates one .cpp that registers every file
# matched under <base-dir>, keyed by its path relative to <base-dir> ("shaders/grass.glsl").
function(grassroad_embed target base)
  set(files)
  foreach(pattern IN LISTS ARGN)
    file(GLOB_RECURSE matched CONFIGURE_DEPENDS "${base}/${pattern}")
    list(APPEND files ${matched})
  endforeach()
  list(SORT files)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DBASE=${base} "-DFILES=${files}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedWrite.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/EmbedWrite.cmake"
    COMMENT "Embedding ${target} files"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
