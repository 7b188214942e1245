# modules.cmake -- one static library per source folder, layered; *_main.cpp files are programs.
#
# The folders form layers, top first. A library may use only its own folder and
# the folders after it in this list; tools/, tests/, bench/ and fuzz/ may use
# anything. A new layer is one more name in its place here.
set(KUBOLUX_LAYERS shell viewer render import scene dialogs graphics cardcfg platform)

# Each folder is reached through a directory of its own in the build tree,
# holding only a link to that folder: a library's include path then holds its
# own folder and the folders of what it links, so an include that points the
# wrong way is not found.
set(KUBOLUX_LAYER_INCLUDES ${CMAKE_BINARY_DIR}/layers)

# kubolux_layer_include(FOLDER): the include directory through which FOLDER/ is seen.
function(kubolux_layer_include folder out)
  set(dir ${KUBOLUX_LAYER_INCLUDES}/${folder})
  if(NOT IS_SYMLINK ${dir}/${folder})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# Fails the configuration when library `name` of `folder` links a library of a
# folder above it.
function(kubolux_check_layers name folder)
  list(FIND KUBOLUX_LAYERS ${folder} own)
  if(own LESS 0)
    message(FATAL_ERROR "${folder}/ is no layer of KUBOLUX_LAYERS (cmake/modules.cmake)")
  endif()
  foreach(dep ${ARGN})
    if(NOT TARGET ${dep})
      continue()
    endif()
    get_target_property(dep_folder ${dep} KUBOLUX_FOLDER)
    if(NOT dep_folder)
      continue()  # a library from outside the system
    endif()
    list(FIND KUBOLUX_LAYERS ${dep_folder} theirs)
    if(theirs LESS own)
      message(FATAL_ERROR "${name} (${folder}/) may not use ${dep} (${dep_folder}/): "
              "a layer uses only the layers below it: ${KUBOLUX_LAYERS}")
    endif()
  endforeach()
endfunction()

# kubolux_library(NAME FOLDER SOURCES... USES deps...): a static library of
# those sources in FOLDER, or an interface library when there are none.
function(kubolux_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;USES")
  kubolux_check_layers(${name} ${folder} ${arg_USES})
  kubolux_layer_include(${folder} include_dir)
  if(arg_SOURCES)
    add_library(${name} STATIC ${arg_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${include_dir} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} ${scope} ${arg_USES})
  set_target_properties(${name} PROPERTIES KUBOLUX_FOLDER ${folder})
  if(arg_SOURCES)
    kubolux_link_alone(${name})
  endif()
endfunction()

# A program of every file of library NAME and nothing but what NAME links: a
# call into a layer above (or into a library not linked) fails to link.
function(kubolux_link_alone name)
  set(main ${KUBOLUX_LAYER_INCLUDES}/link_alone_main.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(${name}_links_alone ${main})
  target_link_libraries(${name}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_target_properties(${name}_links_alone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KUBOLUX_LAYER_INCLUDES})
endfunction()

# kubolux_module_part(NAME FOLDER FILES... USES deps...): a library of some
# files of FOLDER (names relative to it), kept apart so a program can link
# them without the rest; kubolux_module(FOLDER) then takes the other files.
function(kubolux_module_part name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES;USES")
  list(TRANSFORM arg_FILES PREPEND ${CMAKE_SOURCE_DIR}/${folder}/)
  set_property(GLOBAL APPEND PROPERTY KUBOLUX_CLAIMED_${folder} ${arg_FILES})
  kubolux_library(${name} ${folder} SOURCES ${arg_FILES} USES ${arg_USES})
endfunction()

# kubolux_module(NAME dep...): library NAME from NAME/*.cpp (without the parts
# taken by kubolux_module_part), linked to the deps.
function(kubolux_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  get_property(claimed GLOBAL PROPERTY KUBOLUX_CLAIMED_${name})
  if(claimed)
    list(REMOVE_ITEM sources ${claimed})
  endif()
  kubolux_library(${name} ${name} SOURCES ${sources} USES ${ARGN})
endfunction()

# Programs: shell/kubolux4_main.cpp -> KUBOLUX4 (the whole stack),
# cardcfg/grafconf_main.cpp -> grafconf (text mode only: no drawing code),
# tools/*_main.cpp -> one program each, named after the file.
function(kubolux_programs)
  set(cfg ${CMAKE_SOURCE_DIR}/cardcfg/GRAFCARD.CFG)
  if(EXISTS ${CMAKE_SOURCE_DIR}/shell/kubolux4_main.cpp)
    add_executable(KUBOLUX4 ${CMAKE_SOURCE_DIR}/shell/kubolux4_main.cpp)
    target_link_libraries(KUBOLUX4 PRIVATE kubolux_all)
    install(TARGETS KUBOLUX4 RUNTIME DESTINATION bin)
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/cardcfg/grafconf_main.cpp)
    add_executable(grafconf ${CMAKE_SOURCE_DIR}/cardcfg/grafconf_main.cpp)
    target_link_libraries(grafconf PRIVATE cardcfg dialogs_text platform)
    install(TARGETS grafconf RUNTIME DESTINATION bin)
  endif()
  if(EXISTS ${cfg})
    configure_file(${cfg} ${CMAKE_BINARY_DIR}/GRAFCARD.CFG COPYONLY)
  endif()
  file(GLOB tool_mains CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*_main.cpp)
  foreach(main ${tool_mains})
    get_filename_component(stem ${main} NAME_WE)
    string(REGEX REPLACE "_main$" "" stem ${stem})
    string(REPLACE "_" "-" program ${stem})
    add_executable(${program} ${main})
    target_link_libraries(${program} PRIVATE kubolux_all)
  endforeach()
endfunction()
