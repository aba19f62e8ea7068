# Resource scripts (.rc) compiled into the module that owns them: vrc, a host
# program built first, turns a module's scripts into one generated C++ file
# that registers the resources with the platform layer when the module loads.
function(_velmora_resource_compiler)
  if(NOT TARGET vrc)
    add_executable(vrc ${CMAKE_SOURCE_DIR}/platform/tools/vrc.cpp)
    target_include_directories(vrc PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(vrc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  endif()
endfunction()

# velmora_add_resources(target script.rc...): all scripts of one module are
# compiled together, so an id used twice in the module is an error.
function(velmora_add_resources target)
  if(NOT ARGN)
    return()
  endif()
  _velmora_resource_compiler()
  set(out ${CMAKE_BINARY_DIR}/generated/resources/${target}_resources.cpp)
  # Data the build makes (the built-in environments) is looked for in the
  # folders of VELMORA_RESOURCE_DATA_DIRS and made before the scripts compile.
  set(data_dirs)
  foreach(dir IN LISTS VELMORA_RESOURCE_DATA_DIRS)
    list(APPEND data_dirs -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND vrc -o ${out} -d ${out}.d -I ${CMAKE_SOURCE_DIR} ${data_dirs} ${ARGN}
    DEPENDS vrc ${ARGN} ${VELMORA_RESOURCE_DATA}
    DEPFILE ${out}.d
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    target_sources(${target} PRIVATE ${out})
  else()
    # A custom command's output is known only in its own directory: a target
    # of another directory takes the compiled resources as an object library.
    add_library(${target}_resources OBJECT ${out})
    target_link_libraries(${target}_resources PRIVATE vplatform)
    target_link_libraries(${target} PRIVATE ${target}_resources)
  endif()
endfunction()

# The platform tests open the real dialogs of the executable and of the
# user-interface library, and some fixtures of their own. The test program is
# given the executable's scripts and the fixtures; the library's script goes
# into a small shared library of its own, as it is a module of its own.
function(_velmora_platform_test_resources)
  if(NOT TARGET platform_tests)
    return()
  endif()
  file(GLOB app_rc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc)
  file(GLOB fixture_rc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/platform/controls/*.rc)
  velmora_add_resources(platform_tests ${app_rc} ${VELMORA_GENERATED_DIR}/version.rc ${fixture_rc})
  set(anchor ${CMAKE_BINARY_DIR}/generated/resources/skarnel_resources_anchor.cpp)
  file(WRITE ${anchor}.in
       "// Generated: gives the tests an address inside the module.\n"
       "extern \"C\" __attribute__((visibility(\"default\"))) int VTest_SkarnelResourcesAnchor() { return 1; }\n")
  configure_file(${anchor}.in ${anchor} COPYONLY)
  add_library(vtest_skarnel_resources SHARED ${anchor})
  # A test module: beside the test programs, not in the program folder.
  set_target_properties(vtest_skarnel_resources PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(vtest_skarnel_resources PRIVATE vplatform)
  velmora_add_resources(vtest_skarnel_resources ${CMAKE_SOURCE_DIR}/skarnel/skarnel.rc)
  target_link_libraries(platform_tests PRIVATE vtest_skarnel_resources)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _velmora_platform_test_resources)
