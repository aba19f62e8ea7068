# The exports test: compares what a shared library exports (nm -D, names
# demangled) with the written list of its API and test interface. A new export
# nobody wrote down fails, and so does a written one that is gone.
#
#   cmake -DNM=<nm> -DLIBRARY=<lib.so> -DLIST=<list.txt> -P cmake/check_exports.cmake
#
# The list holds one name a line as nm -DC shows it ("Foo" for C linkage,
# "ns::foo(int)" for C++); '#' starts a comment. Not ours to list: the
# standard library's template instances (weak, vague linkage, default
# visibility by the library's own mark), AddressSanitizer's ODR markers and
# the linker's section ends.

cmake_minimum_required(VERSION 3.25)

foreach(var NM LIBRARY LIST)
  if(NOT ${var})
    message(FATAL_ERROR "check_exports: ${var} is not set")
  endif()
endforeach()

# The symbols are sorted out by their mangled names, then demangled together.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_exports: ${NM} failed on ${LIBRARY}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(mangled "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^ ]+)$")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  # Instrumentation and the linker's markers: AddressSanitizer's ODR
  # indicators, the coverage sections of the fuzz build, the section ends.
  if(name MATCHES "^__odr_asan" OR name MATCHES "^__(start|stop)___sancov_" OR name MATCHES "^(__bss_start|_edata|_end)$")
    continue()
  endif()
  # Weak instances of the standard library's templates (functions, type
  # information, vtables, guard variables), and the type information of
  # function types that UndefinedBehaviorSanitizer's checks of calls emit.
  if(type MATCHES "^[WVu]$" AND name MATCHES "^_Z(GV)?Z?(N|NK|TI|TS|TV)?(St|NSt|NKSt|N9__gnu_cxx|NK9__gnu_cxx|9__gnu_cxx)")
    continue()
  endif()
  if(type MATCHES "^[WVu]$" AND name MATCHES "^_ZT[IS]F")
    continue()
  endif()
  string(APPEND mangled "${name}\n")
endforeach()
set(exported "")
if(NOT mangled STREQUAL "")
  find_program(CXXFILT NAMES c++filt)
  if(NOT CXXFILT)
    message(FATAL_ERROR "check_exports: c++filt (binutils) is needed to read the names")
  endif()
  get_filename_component(list_name ${LIST} NAME_WE)
  set(names_file ${CMAKE_CURRENT_BINARY_DIR}/check_exports_${list_name}.txt)
  file(WRITE ${names_file} "${mangled}")
  execute_process(COMMAND ${CXXFILT} INPUT_FILE ${names_file} OUTPUT_VARIABLE demangled RESULT_VARIABLE rc)
  file(REMOVE ${names_file})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "check_exports: c++filt failed")
  endif()
  string(STRIP "${demangled}" demangled)
  string(REPLACE "\n" ";" exported "${demangled}")
endif()

file(STRINGS ${LIST} list_lines)
set(written "")
foreach(line IN LISTS list_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  list(APPEND written "${line}")
endforeach()

get_filename_component(lib_name ${LIBRARY} NAME)
set(failures 0)
foreach(name IN LISTS exported)
  if(NOT name IN_LIST written)
    math(EXPR failures "${failures} + 1")
    message(SEND_ERROR "${lib_name} exports \"${name}\", which ${LIST} does not list: give it hidden "
                       "visibility, or write it down if it is part of the API (VAPI) or the test interface (VAPI_TEST)")
  endif()
endforeach()
foreach(name IN LISTS written)
  if(NOT name IN_LIST exported)
    math(EXPR failures "${failures} + 1")
    message(SEND_ERROR "${LIST} lists \"${name}\", which ${lib_name} no longer exports: strike it from the list")
  endif()
endforeach()
list(LENGTH exported count)
if(failures)
  message(FATAL_ERROR "${failures} difference(s) between the exports of ${lib_name} and ${LIST}")
endif()
message(STATUS "${lib_name}: ${count} exports, as written")
