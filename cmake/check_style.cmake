# The style test: every C++ source of the tree reads as .clang-format says.
# Skipped where clang-format is not installed, except in CI, where that
# fails. With SHARDS=n and SHARD=k it checks the k-th of n shares of the
# files (every n-th file from the k-th), so that the shares run side by side.
#
#   cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<program> [-DSHARDS=n -DSHARD=k] -P cmake/check_style.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_style: SOURCE_DIR is not set")
endif()
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  # The setup script installs it: CI has it, so there its absence fails.
  if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "0" AND NOT "$ENV{CI}" STREQUAL "false")
    message(FATAL_ERROR "check_style: clang-format is not installed (CI is set: scripts/install-deps.sh installs it)")
  endif()
  message("check_style skipped: clang-format is not installed (with CI set this fails)")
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
if(SHARDS AND SHARDS GREATER 1)
  set(share "")
  list(LENGTH files total)
  set(i ${SHARD})
  while(i LESS total)
    list(GET files ${i} file)
    list(APPEND share ${file})
    math(EXPR i "${i} + ${SHARDS}")
  endwhile()
  set(files ${share})
endif()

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
