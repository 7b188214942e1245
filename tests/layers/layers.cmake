# layers.cmake -- tests that the layers hold: a wrong-way include is not found,
# only platform/ includes host headers, and grafconf carries no drawing code.

# A library, a header of its own layer it can include, and one of a layer above
# it that it must not find.
set(layer_probes
  "platform_machine platform/machine/ports.h platform/dos/dos.h"
  "platform_dos     platform/dos/dos.h       platform/host/system.h"
  "platform_host    platform/host/system.h   dialogs/text/keyboard.h"
  "dialogs_text dialogs/text/keyboard.h cardcfg/card_table.h"
  "cardcfg   cardcfg/card_table.h      graphics/graphics_state.h"
  "graphics  graphics/graphics_state.h dialogs/messages.h"
  "dialogs   dialogs/messages.h        scene/scene_model.h"
  "scene     scene/scene_model.h       render/view_state.h"
  "import    import/mesh_reader.h      export/scene_export.h"
  "export    export/scene_export.h     render/view_state.h"
  "render    render/view_state.h       viewer/manual_state.h"
  "viewer    viewer/manual_state.h     shell/startup.h")
foreach(probe ${layer_probes})
  string(REGEX REPLACE " +" ";" probe ${probe})
  list(GET probe 0 library)
  list(GET probe 1 own)
  list(GET probe 2 above)
  if(NOT TARGET ${library})
    continue()
  endif()
  get_filename_component(above_folder ${above} DIRECTORY)
  string(REPLACE "/" "_" above_folder ${above_folder})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/layers/${library}_probe.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"set(COMPILER \"${CMAKE_CXX_COMPILER}\")
set(INCLUDES \"$<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>\")
set(OWN \"${own}\")
set(ABOVE \"${above}\")
set(SOURCE \"${CMAKE_CURRENT_BINARY_DIR}/layers/${library}_probe.cpp\")
include(\"${CMAKE_CURRENT_SOURCE_DIR}/layers/include_probe.cmake\")
")
  add_test(NAME Layers.${library}_does_not_see_${above_folder} COMMAND ${CMAKE_COMMAND} -P ${script})
endforeach()

set(system_folders ${KUBOLUX_LAYERS})
list(FILTER system_folders EXCLUDE REGEX "^platform/")
list(APPEND system_folders programs)
string(REPLACE ";" "\\;" system_folders "${system_folders}")
add_test(NAME Layers.only_platform_includes_host_headers
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFOLDERS=${system_folders}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/host_headers.cmake)

if(TARGET grafconf)
  add_test(NAME Layers.grafconf_links_no_drawing_code
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DPROGRAM=$<TARGET_FILE:grafconf>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/no_drawing_code.cmake)
endif()
