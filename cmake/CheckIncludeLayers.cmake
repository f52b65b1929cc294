# Checks that the includes of the layered modules (host/ and game/) follow the modules' DEPS:
# a file includes headers of its own module and of the modules its module depends on, directly
# or through others, and the modules' dependencies form no cycle. The compiler refuses most
# wrong includes by itself (a module sees only the headers of what it names); this also catches
# a header that no file of its own module compiles, included only from above.
#
#   cmake -DMODULES=<file> -DSOURCE_DIR=<dir> [-DSTAMP=<file>] -P CheckIncludeLayers.cmake
#
# MODULES is a CMake file that sets `modules` (the module names, in the order they were added),
# optionally `checked` (the modules whose files are checked; all when unset), and for each module
# M `folders_M` (its folders, relative to SOURCE_DIR) and `deps_M` (the modules it names). Every
# fault is listed, then the script fails; with none it writes STAMP.
cmake_minimum_required(VERSION 3.24)
include(${MODULES})

set(faults)

# Which module owns each folder; the longest folder that starts a path owns it.
set(all_folders)
foreach(m ${modules})
  foreach(f ${folders_${m}})
    list(APPEND all_folders ${f})
    set(owner_of_${f} ${m})
  endforeach()
endforeach()

# The module a path belongs to: the owner of the longest of the folders that start it; empty
# for a path outside them (the standard library, third-party headers).
function(owner path out)
  set(found "")
  set(best 0)
  foreach(f ${all_folders})
    string(LENGTH "${f}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${f}/" AND n GREATER best)
      set(best ${n})
      set(found ${owner_of_${f}})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Each module's dependencies, direct and through others; a path back to the module is a cycle.
function(reach m path)
  foreach(d ${deps_${m}})
    if(NOT d IN_LIST modules)
      continue()  # a third-party library
    endif()
    if(d IN_LIST path)
      list(APPEND path ${d})
      list(JOIN path " -> " cycle)
      set_property(GLOBAL APPEND PROPERTY include_layer_faults "the modules form a cycle: ${cycle}")
      continue()
    endif()
    get_property(seen GLOBAL PROPERTY reach_${root})
    if(d IN_LIST seen)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY reach_${root} ${d})
    reach(${d} "${path};${d}")
  endforeach()
endfunction()

foreach(root ${modules})
  set_property(GLOBAL PROPERTY reach_${root} ${root})
  reach(${root} "${root}")
endforeach()

if(NOT DEFINED checked)
  set(checked ${modules})
endif()
foreach(m ${checked})
  get_property(allowed GLOBAL PROPERTY reach_${m})
  foreach(folder ${folders_${m}})
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file ${files})
      # A file of a deeper folder that is a module of its own is checked as that module's.
      owner(${file} file_owner)
      if(NOT file_owner STREQUAL m)
        continue()
      endif()
      file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line ${lines})
        if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
          continue()
        endif()
        set(included ${CMAKE_MATCH_1})
        owner(${included} target)
        if(target AND NOT target IN_LIST allowed)
          list(APPEND faults "${file} includes ${included} of ${target}, which ${m} does not depend on")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

get_property(cycles GLOBAL PROPERTY include_layer_faults)
list(REMOVE_DUPLICATES cycles)
list(APPEND faults ${cycles})
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the layers (docs/architecture.md, \"The game's layers\"):\n  ${text}\n")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
