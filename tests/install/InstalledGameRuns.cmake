# Installs the build at BUILD into a folder under WORK, moves the installed tree elsewhere (the
# game finds its content relative to its own file) and plays a few frames headless from there,
# with none of the build's content folders named in the environment.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P InstalledGameRuns.cmake
cmake_minimum_required(VERSION 3.24)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/first
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()
file(RENAME ${WORK}/first ${WORK}/moved)
set(prefix ${WORK}/moved)

foreach(f bin/paperstitch
          share/paperstitch/project.json share/paperstitch/scenes/Level0.json
          share/paperstitch/sprites/ground.png share/paperstitch/sounds/click.wav
          share/paperstitch/icons/paperstitch-64.png
          share/applications/paperstitch.desktop
          share/icons/hicolor/48x48/apps/paperstitch.png share/icons/hicolor/256x256/apps/paperstitch.png
          share/icons/hicolor/scalable/apps/paperstitch.svg
          share/man/man6/paperstitch.6.gz)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB svgs ${prefix}/share/paperstitch/art/*.svg)
if(svgs)
  message(FATAL_ERROR "the art's SVG sources are installed: ${svgs}")
endif()

# The menu entry names the program and the icon that were installed.
file(STRINGS ${prefix}/share/applications/paperstitch.desktop desktop)
foreach(line "Exec=paperstitch" "Icon=paperstitch" "Type=Application")
  if(NOT line IN_LIST desktop)
    message(FATAL_ERROR "the desktop file lacks \"${line}\"")
  endif()
endforeach()

# The installed program, run from a folder of its own: it plays the first scene of the build
# list from the installed content, and says in its debug lines that this is where it reads.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=PAPERSTITCH_CONTENT --unset=PAPERSTITCH_GENERATED_CONTENT
          ${prefix}/bin/paperstitch --headless --frames 5 --width 320 --height 180 --data-dir ${WORK}/data
          --log-level debug
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game exited with ${rc}:\n${out}\n${err}")
endif()
set(expected "[Assets] Content folder: ${prefix}/share/paperstitch; generated content: ${prefix}/share/paperstitch.")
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
cmake_minimum_required(VERSION 3.24)
file(REMOVE_RECURSE ${WORK})
