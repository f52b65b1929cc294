# The include check of the layered modules (cmake/CheckIncludeLayers.cmake), run by the build
# before any module compiles and again whenever a file of theirs changes: a wrong include stops
# the build with a list of what is wrong.
get_property(all_modules GLOBAL PROPERTY PAPERSTITCH_MODULES)
set(layered_modules)
set(map "")
set(checked_files)
foreach(m ${all_modules})
  get_property(folders GLOBAL PROPERTY PAPERSTITCH_MODULE_FOLDERS_${m})
  get_property(deps GLOBAL PROPERTY PAPERSTITCH_MODULE_DEPS_${m})
  string(APPEND map "set(folders_${m} \"${folders}\")\nset(deps_${m} \"${deps}\")\n")
  list(GET folders 0 own)
  if(NOT own MATCHES "^(host|game)/")
    continue()  # app/ sits above every layer: its headers are known, its includes not checked
  endif()
  list(APPEND layered_modules ${m})
  foreach(f ${folders})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${f}/*.h ${PROJECT_SOURCE_DIR}/${f}/*.cpp)
    list(APPEND checked_files ${files})
  endforeach()
endforeach()
string(PREPEND map "set(modules \"${all_modules}\")\nset(checked \"${layered_modules}\")\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/include/modules.cmake CONTENT "${map}")

set(stamp ${PROJECT_BINARY_DIR}/include/layers-checked)
add_custom_command(
  OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DMODULES=${PROJECT_BINARY_DIR}/include/modules.cmake
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeLayers.cmake
  DEPENDS ${checked_files} ${PROJECT_BINARY_DIR}/include/modules.cmake ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeLayers.cmake
  COMMENT "Checking the includes of the host's and the game's layers"
  VERBATIM)
add_custom_target(include_layers DEPENDS ${stamp})
foreach(m ${layered_modules})
  add_dependencies(${m} include_layers)
endforeach()
