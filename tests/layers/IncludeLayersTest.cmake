# The include check of the layers (cmake/CheckIncludeLayers.cmake) on small trees of its own:
# what it lets through and what it refuses, with the line it names.
#
#   cmake -DCHECKER=<CheckIncludeLayers.cmake> -DWORK=<scratch folder> -P IncludeLayersTest.cmake
cmake_minimum_required(VERSION 3.24)

set(failures 0)

# A tree of three modules, low <- mid <- top, each a folder with one header and one source.
# `deps` is a list of "module:dep,dep"; `extra` a list of "path|include" lines added to files.
function(check name deps extra expect_ok expect_text)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(m low mid top)
    file(WRITE ${root}/src/${m}/${m}.h "#pragma once\n#include <vector>\n")
    file(WRITE ${root}/src/${m}/${m}.cpp "#include \"${m}/${m}.h\"\n")
  endforeach()
  foreach(e ${extra})
    string(REPLACE "|" ";" e "${e}")
    list(GET e 0 path)
    list(GET e 1 included)
    file(APPEND ${root}/src/${path} "#include \"${included}\"\n")
  endforeach()
  set(map "set(modules \"low;mid;top\")\n")
  foreach(m low mid top)
    string(APPEND map "set(folders_${m} \"${m}\")\n")
  endforeach()
  foreach(d ${deps})
    string(REPLACE ":" ";" d "${d}")
    list(GET d 0 m)
    list(GET d 1 on)
    string(REPLACE "," ";" on "${on}")
    string(APPEND map "set(deps_${m} \"${on}\")\n")
  endforeach()
  file(WRITE ${root}/modules.cmake "${map}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULES=${root}/modules.cmake -DSOURCE_DIR=${root}/src -P ${CHECKER}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(ok FALSE)
  if(code EQUAL 0)
    set(ok TRUE)
  endif()
  if(NOT ok STREQUAL expect_ok)
    message(SEND_ERROR "${name}: expected ok=${expect_ok}, got ok=${ok}: ${out}")
  elseif(expect_text AND NOT out MATCHES "${expect_text}")
    message(SEND_ERROR "${name}: the output does not say \"${expect_text}\": ${out}")
  else()
    message(STATUS "${name}: as expected")
  endif()
endfunction()

set(layered "mid:low" "top:mid")
# Includes down the layers, also past a layer in between, and of the standard library pass.
check(down "${layered}" "top/top.cpp|mid/mid.h;top/top.h|low/low.h;mid/mid.cpp|low/low.h" TRUE "")
# A source including a layer above is refused, and so is a header that no file of its own
# module includes (only a module above would compile it, where the compiler would let it by).
check(up_from_source "${layered}" "mid/mid.cpp|top/top.h" FALSE
      "mid/mid.cpp includes top/top.h of top, which mid does not depend on")
check(up_from_header "${layered}" "low/low.h|mid/mid.h" FALSE
      "low/low.h includes mid/mid.h of mid, which low does not depend on")
# A neighbour that is not named is not reachable either.
check(sideways "mid:low;top:low" "top/top.cpp|mid/mid.h" FALSE "top/top.cpp includes mid/mid.h of mid")
# Modules that name each other in a ring are refused even with no include between them.
check(cycle "mid:low;top:mid;low:top" "" FALSE "the modules form a cycle: [a-z]+ -> [a-z]+ -> [a-z]+ -> [a-z]+")
