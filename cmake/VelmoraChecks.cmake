# Tests of the build itself: the include edges between folders stay within the
# layers written in ARCHITECTURE.md, and each shared library, the executable
# and each plug-in export exactly what cmake/exports/ lists for them.
add_test(NAME layer_includes
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
# The same rules on a small tree whose plug-ins reach a model header, once
# directly and once through an sdk header: both edges must be refused.
add_test(NAME layer_includes_refuse_model_in_plugins
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/fixtures/layers
                 -DRULES=${CMAKE_SOURCE_DIR}/ARCHITECTURE.md -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
set_tests_properties(
  layer_includes_refuse_model_in_plugins
  PROPERTIES PASS_REGULAR_EXPRESSION
             "forbidden include edge flt -> model, from:[ \n]+flt/reader.h.*forbidden include edge sdk -> model, from:[ \n]+sdk/api.h"
             FAIL_REGULAR_EXPRESSION "include edges between folders, all within the layers")
# The executable and the plug-ins are checked as they ship, in a Release build:
# a sanitizer build links its run-time into the executable and exports it, and
# without optimisation a plug-in keeps out-of-line copies of the standard
# library's small templates.
set(shipped_check OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VELMORA_SANITIZE)
  set(shipped_check ON)
endif()
foreach(lib vplatform skarnel recorder velmora)
  if(TARGET ${lib} AND (shipped_check OR NOT lib STREQUAL "velmora"))
    add_test(NAME exported_symbols_${lib}
             COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${lib}>
                     -DLIST=${CMAKE_SOURCE_DIR}/cmake/exports/${lib}.txt -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
  endif()
endforeach()
# A plug-in links the standard library's templates into itself: an instance it
# exports would bind to another module's copy, so none is let through.
foreach(plugin booleen flt_vmx flt_txt)
  if(TARGET ${plugin} AND shipped_check)
    add_test(NAME exported_symbols_${plugin}
             COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${plugin}>
                     -DLIST=${CMAKE_SOURCE_DIR}/cmake/exports/${plugin}.txt -DSTANDARD_INSTANCES=ON
                     -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
  endif()
endforeach()

# Every C++ source follows .clang-format (skipped where clang-format is absent),
# checked in four shares that CTest runs side by side.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
set(VELMORA_STYLE_SHARDS 4)
math(EXPR last_shard "${VELMORA_STYLE_SHARDS} - 1")
foreach(shard RANGE ${last_shard})
  add_test(NAME code_style_${shard}
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCLANG_FORMAT=${CLANG_FORMAT}
                   -DSHARDS=${VELMORA_STYLE_SHARDS} -DSHARD=${shard} -P ${CMAKE_SOURCE_DIR}/cmake/check_style.cmake)
  set_tests_properties(code_style_${shard} PROPERTIES SKIP_REGULAR_EXPRESSION "check_style skipped")
endforeach()
