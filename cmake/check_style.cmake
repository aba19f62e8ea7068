# The style test: every C++ source of the tree reads as .clang-format says.
# Skipped when clang-format is not installed.
#
#   cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<program> -P cmake/check_style.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_style: SOURCE_DIR is not set")
endif()
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message("check_style skipped: clang-format is not installed")
  return()
endif()

set(folders platform skarnel recorder model sdk views tools dimensions shell booleen flt tests bench fuzz cmake resources)
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "/fixtures/")
list(SORT files)

# In slices, so that no command line grows too long.
set(failed "")
list(LENGTH files count)
set(start 0)
while(start LESS count)
  list(SUBLIST files ${start} 100 slice)
  execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${slice}
                  RESULT_VARIABLE status ERROR_VARIABLE complaints)
  if(NOT status EQUAL 0)
    string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${complaints}")
    list(APPEND failed ${lines})
  endif()
  math(EXPR start "${start} + 100")
endwhile()

if(failed)
  list(REMOVE_DUPLICATES failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "check_style: these places do not follow .clang-format "
                      "(clang-format -i <file> mends them):\n${text}")
endif()
message("check_style: ${count} files follow .clang-format")
