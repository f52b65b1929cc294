# Runs an installed game from a folder of its own with none of the build's content folders named
# in the environment: it plays a few frames of the first scene of the build list headless, reads
# the content installed beside it (as its debug lines say) and misses no file.
#   cmake -DPROGRAM=<installed program> -DCONTENT=<installed content folder> -DWORK=<scratch folder>
#         -P RunInstalled.cmake
cmake_minimum_required(VERSION 3.24)
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=PAPERSTITCH_CONTENT --unset=PAPERSTITCH_GENERATED_CONTENT
          ${PROGRAM} --headless --frames 5 --width 320 --height 180 --data-dir ${WORK}/data
          --log-level debug
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game exited with ${rc}:\n${out}\n${err}")
endif()
set(expected "[Assets] Content folder: ${CONTENT}; generated content: ${CONTENT}.")
string(FIND "${err}" "${expected}" at)
if(at LESS 0)
  message(FATAL_ERROR "the installed game did not read its installed content (expected \"${expected}\"):\n${err}")
endif()
foreach(fault "Could not load" "Refused")
  string(FIND "${err}" "${fault}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "the installed game reported a missing file:\n${err}")
  endif()
endforeach()
