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
