# The layers of the code base, stated by the build.
#
# ms_layer(<target> DIRS <folders> DEPS <layers> SOURCES <files> [ALSO_SEES <folders>]) makes
# one static library of
# the listed sources (paths relative to the calling CMakeLists) and records which project
# folders it owns and which layers it stands on. A source or header of a layer may include
# headers only from its own folders and from the folders of the layers below it (directly
# or through their own DEPS). The layer check (ms_layer_check, run before any layer
# compiles) reads every file of every layer's folders and fails the build on an include that
# crosses the rule, naming the file, the line and the layers allowed. ALSO_SEES names folders
# a layer may include from although no layer below it builds them here (a backend that only
# interactive builds have: its users' files are checked in every build).
#
# ms_executable(<target> DIRS <folders> DEPS <layers> SOURCES <files> [ALSO_SEES <folders>])
# makes an executable of the listed sources, standing on the listed layers; the layer check
# holds its folders to the same rule.
#
# Sources are listed one by one on purpose: adding a file is a deliberate act.

set_property(GLOBAL PROPERTY MS_LAYERS "")

# Records a layer's folders and what it may use, for the include check, which runs first.
function(_ms_register_layer name dirs deps also_sees)
  set_property(GLOBAL APPEND PROPERTY MS_LAYERS ${name})
  set_property(GLOBAL PROPERTY MS_LAYER_DIRS_${name} ${dirs})
  set_property(GLOBAL PROPERTY MS_LAYER_DEPS_${name} ${deps})
  set_property(GLOBAL PROPERTY MS_LAYER_ALSO_SEES_${name} ${also_sees})
  if(TARGET ms_layer_check)
    add_dependencies(${name} ms_layer_check)
  endif()
endfunction()

function(ms_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;SOURCES;PUBLIC_LIBS;ALSO_SEES" ${ARGN})
  if(NOT L_SOURCES)
    message(FATAL_ERROR "layer ${name} lists no sources")
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ms_thirdparty ${L_DEPS} ${L_PUBLIC_LIBS})
  ms_warnings(${name})
  ms_use_pch(${name})
  _ms_register_layer(${name} "${L_DIRS}" "${L_DEPS}" "${L_ALSO_SEES}")
endfunction()

function(ms_executable name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;SOURCES;ALSO_SEES" ${ARGN})
  add_executable(${name} ${L_SOURCES})
  target_link_libraries(${name} PRIVATE ${L_DEPS})
  ms_warnings(${name})
  _ms_register_layer(${name} "${L_DIRS}" "${L_DEPS}" "${L_ALSO_SEES}")
endfunction()

# Every folder a layer may include from: its own and those of everything below it.
function(_ms_layer_allowed name out)
  get_property(dirs GLOBAL PROPERTY MS_LAYER_DIRS_${name})
  get_property(deps GLOBAL PROPERTY MS_LAYER_DEPS_${name})
  set(allowed ${dirs})
  foreach(dep ${deps})
    get_property(known GLOBAL PROPERTY MS_LAYER_DIRS_${dep} SET)
    if(known)
      _ms_layer_allowed(${dep} dep_allowed)
      list(APPEND allowed ${dep_allowed})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Called once, after every layer is declared: writes the manifest the check reads.
function(ms_write_layer_manifest)
  get_property(layers GLOBAL PROPERTY MS_LAYERS)
  set(manifest "")
  set(inputs "")
  foreach(layer ${layers})
    get_property(dirs GLOBAL PROPERTY MS_LAYER_DIRS_${layer})
    _ms_layer_allowed(${layer} allowed)
    get_property(also GLOBAL PROPERTY MS_LAYER_ALSO_SEES_${layer})
    list(APPEND allowed ${also})
    string(REPLACE ";" "," dirs_csv "${dirs}")
    string(REPLACE ";" "," allowed_csv "${allowed}")
    string(APPEND manifest "${layer}|${dirs_csv}|${allowed_csv}\n")
    foreach(dir ${dirs})
      file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h
           ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
      list(APPEND inputs ${files})
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.manifest "${manifest}")
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/layers.checked
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/layers.manifest
            -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers.checked
    DEPENDS ${inputs} ${CMAKE_BINARY_DIR}/layers.manifest
            ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that every include points down the layers"
    VERBATIM)
  set_property(TARGET ms_layer_check APPEND PROPERTY SOURCES ${CMAKE_BINARY_DIR}/layers.checked)
endfunction()
