# Tests of the build itself: the include edges between folders stay within the
# layers written in ARCHITECTURE.md, and each shared library of ours exports
# exactly what cmake/exports/ lists for it.
add_test(NAME layer_includes
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
foreach(lib vplatform skarnel recorder)
  if(TARGET ${lib})
    add_test(NAME exported_symbols_${lib}
             COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${lib}>
                     -DLIST=${CMAKE_SOURCE_DIR}/cmake/exports/${lib}.txt -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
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
