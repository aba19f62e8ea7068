# The built-in environments (resources 303 and 305): envc, built first with
# the program's command table and stock buttons, turns their readable
# descriptions in resources/ into the stored streams the resource scripts
# take in. VELMORA_RESOURCE_DATA_DIRS and VELMORA_RESOURCE_DATA tell the
# resource compiler where they are and that they come first.
set(VELMORA_ENV_DIR ${CMAKE_BINARY_DIR}/generated/environments)
add_executable(envc ${CMAKE_SOURCE_DIR}/cmake/envc.cpp ${CMAKE_SOURCE_DIR}/shell/commandtable.cpp
                    ${CMAKE_SOURCE_DIR}/shell/toolbuttons.cpp)
target_include_directories(envc PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(envc PRIVATE skarnel)
set_target_properties(envc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools ENABLE_EXPORTS ON
                                      BUILD_RPATH ${VELMORA_PROGRAM_DIR})
set(VELMORA_RESOURCE_DATA)
foreach(name standard new)
  set(description ${CMAKE_SOURCE_DIR}/resources/${name}_environment.txt)
  set(stream ${VELMORA_ENV_DIR}/${name}.env)
  add_custom_command(
    OUTPUT ${stream}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_ENV_DIR}
    # A build tool: a sanitizer build must not fail on what it leaves at exit.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:envc> ${description} ${stream}
    DEPENDS envc ${description}
    COMMENT "Compiling the ${name} environment"
    VERBATIM)
  list(APPEND VELMORA_RESOURCE_DATA ${stream})
endforeach()
set(VELMORA_RESOURCE_DATA_DIRS ${VELMORA_ENV_DIR})
