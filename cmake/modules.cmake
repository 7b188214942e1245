# modules.cmake -- one static library per source folder, layered; programs/ holds the programs.
#
# The folders form layers, top first. A library may use only its own folder and
# the folders after it in this list; programs/, tests/, bench/ and fuzz/ may use
# anything. A new layer is one more name in its place here. A layer in a
# subfolder (platform/host) is the library of that name with "_" for "/"
# (platform_host); the files of its parent folder do not include it.
set(KUBOLUX_LAYERS shell viewer render export import scene dialogs graphics cardcfg dialogs/text
                   platform/host platform/dos platform/machine)

# Each folder is reached through a directory of its own in the build tree,
# holding only a link to that folder: a library's include path then holds its
# own folder and the folders of what it links, so an include that points the
# wrong way is not found.
set(KUBOLUX_LAYER_INCLUDES ${CMAKE_BINARY_DIR}/layers)

# kubolux_layer_name(FOLDER OUT): the library of a layer's folder (platform/host -> platform_host).
function(kubolux_layer_name folder out)
  string(REPLACE "/" "_" name ${folder})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# kubolux_layer_include(FOLDER): the include directory through which FOLDER/ is seen.
function(kubolux_layer_include folder out)
  kubolux_layer_name(${folder} name)
  set(dir ${KUBOLUX_LAYER_INCLUDES}/${name})
  if(NOT IS_SYMLINK ${dir}/${folder})
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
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

# kubolux_module(FOLDER dep...): the library of FOLDER/*.cpp (named as
# kubolux_layer_name says), linked to the deps.
function(kubolux_module folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  kubolux_layer_name(${folder} name)
  kubolux_library(${name} ${folder} SOURCES ${sources} USES ${ARGN})
endfunction()
