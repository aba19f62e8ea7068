# Resources of the executable that the build makes: the version block (the
# project's version and the day of the build) and the pictures drawn by the
# program in resources/art (button faces, splash, icon ...), with the
# script that names them. VELMORA_GENERATED_RC lists both scripts.
string(TIMESTAMP VELMORA_BUILD_DATE "%y%m%d")
set(VELMORA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/shell)
configure_file(${CMAKE_SOURCE_DIR}/resources/version.rc.in ${VELMORA_GENERATED_DIR}/version.rc @ONLY)

add_executable(velmora_art ${CMAKE_SOURCE_DIR}/resources/art/art.cpp ${CMAKE_SOURCE_DIR}/resources/art/buttons.cpp
                           ${CMAKE_SOURCE_DIR}/resources/art/canvas.cpp)
target_include_directories(velmora_art PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(velmora_art PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(VELMORA_ART_DIR ${VELMORA_GENERATED_DIR}/art)
add_custom_command(
  OUTPUT ${VELMORA_ART_DIR}/art.rc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_ART_DIR}
  COMMAND velmora_art ${VELMORA_ART_DIR}
  DEPENDS velmora_art
  COMMENT "Drawing the program's pictures"
  VERBATIM)
set(VELMORA_GENERATED_RC ${VELMORA_GENERATED_DIR}/version.rc ${VELMORA_ART_DIR}/art.rc)
