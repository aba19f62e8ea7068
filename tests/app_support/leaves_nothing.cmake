# A program run as a user of its own (as_own_user, whose folders are those
# every test program makes for itself) sees HOME, every XDG folder and TMPDIR
# inside one folder of its own, none of them the caller's, the runtime folder
# private; and once it ends, that folder is gone with what it left there.
#
#   cmake -DRUN=path/to/as_own_user -P leaves_nothing.cmake
set(names HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR TMPDIR)
set(script "")
foreach(name ${names})
  string(APPEND script "echo \"${name}=$${name}\"; ")
endforeach()
string(APPEND script "echo \"RUNTIME_MODE=$(stat -c %a \"$XDG_RUNTIME_DIR\")\"; "
       "touch \"$TMPDIR/left\" \"$XDG_RUNTIME_DIR/velmora-clipboard\" && mkdir -p \"$XDG_CONFIG_HOME/velmora\"")
execute_process(COMMAND ${RUN} /bin/sh -c "${script}" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "as_own_user ended with ${status}; it wrote:\n${out}")
endif()
string(REGEX MATCH "HOME=([^\n]*)" ignored "${out}")
set(root "${CMAKE_MATCH_1}")
if(root STREQUAL "" OR root STREQUAL "$ENV{HOME}")
  message(FATAL_ERROR "the program's HOME is not a folder of its own: \"${root}\"")
endif()
foreach(name ${names})
  string(REGEX MATCH "(^|\n)${name}=([^\n]*)" ignored "${out}")
  set(value "${CMAKE_MATCH_2}")
  string(FIND "${value}/" "${root}/" at)
  if(NOT at EQUAL 0 OR (NOT name STREQUAL "HOME" AND value STREQUAL "$ENV{${name}}"))
    message(FATAL_ERROR "${name} is \"${value}\", not a folder inside the program's own ${root}")
  endif()
endforeach()
if(NOT out MATCHES "RUNTIME_MODE=700\n")
  message(FATAL_ERROR "the runtime folder is not private to the user (mode 0700):\n${out}")
endif()
if(EXISTS "${root}")
  file(GLOB_RECURSE left LIST_DIRECTORIES true "${root}/*")
  string(REPLACE ";" "\n  " left "${left}")
  message(FATAL_ERROR "the program's folder ${root} is still there, with:\n  ${left}")
endif()
