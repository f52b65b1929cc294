# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): for the Debian packages,
# computes the program package's Depends field with dpkg-shlibdeps.
#
# dpkg-shlibdeps reads the libraries an ELF file links and names their packages, at the lowest
# versions that have every symbol it uses. It runs here on the built program together with the
# stand-in that links the GL and EGL libraries the window library opens at run time (no link of
# the program records them), so one field names both, each package once, at the highest version
# either needs.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_PAPERSTITCH_LAYOUT STREQUAL "Debian")
  message(FATAL_ERROR "This build has the ${CPACK_PAPERSTITCH_LAYOUT} install layout; the Debian packages are made "
                      "from a build of the Debian layout: packaging/build-debs.sh.")
endif()

include(${CPACK_PAPERSTITCH_BINARIES})
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to compute the package's dependencies.")
endif()

# dpkg-shlibdeps wants to run in a source package's folder (an empty debian/control is enough),
# on binaries in a package's folder under it (one with a DEBIAN folder).
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
set(package_root ${work}/debian/${CPACK_DEBIAN_GAME_PACKAGE_NAME})
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "")
file(MAKE_DIRECTORY ${package_root}/DEBIAN)
set(staged ${package_root}/usr/games)
file(COPY ${PAPERSTITCH_PROGRAM} ${PAPERSTITCH_RUNTIME_LIBRARIES} DESTINATION ${staged})
get_filename_component(program ${PAPERSTITCH_PROGRAM} NAME)
get_filename_component(runtime_libraries ${PAPERSTITCH_RUNTIME_LIBRARIES} NAME)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
          ${DPKG_SHLIBDEPS} -O -e${staged}/${program} -e${staged}/${runtime_libraries}
  WORKING_DIRECTORY ${work}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${rc}):\n${out}\n${err}")
endif()
set(shlibs ${CMAKE_MATCH_1})
file(REMOVE_RECURSE ${work})
if(err)
  # A warning (a library linked but not used, a library of no package) is worth seeing.
  message(WARNING "dpkg-shlibdeps:\n${err}")
endif()
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "${shlibs}, ${CPACK_PAPERSTITCH_GAME_DEPENDS}")
message(STATUS "Depends of ${CPACK_DEBIAN_GAME_PACKAGE_NAME}: ${CPACK_DEBIAN_GAME_PACKAGE_DEPENDS}")
