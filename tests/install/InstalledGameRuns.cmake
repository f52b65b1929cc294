# Installs the build at BUILD under WORK, each install component (package) into a prefix of its
# own and then the whole, checks the layout, moves the whole tree elsewhere (the game finds its
# content relative to its own file) and plays a few frames headless from there.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DBINDIR=<program folder>
#         -DCONTENTDIR=<content folder> -DDATADIR=<share> -DMANDIR=<man> -DDOCDIR=<share/doc>
#         -DAPPSTREAM_ID=<id> -DPACKAGES=<program package>+<data package> [-DREADELF=<readelf>]
#         -P InstalledGameRuns.cmake
# (every folder relative to the prefix, as the build's layout has them).
cmake_minimum_required(VERSION 3.24)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "+" ";" PACKAGES "${PACKAGES}")
list(GET PACKAGES 0 game_package)
list(GET PACKAGES 1 data_package)

function(install_into prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()

# The files of an installed tree, relative to its prefix.
function(installed_files prefix out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The program component is installed stripped, as the packages are.
install_into(${WORK}/game --component game --strip)
install_into(${WORK}/data --component data)
install_into(${WORK}/first)
installed_files(${WORK}/game game_files)
installed_files(${WORK}/data data_files)
installed_files(${WORK}/first all_files)

# The two packages hold every installed file between them, and each its own.
set(both ${game_files} ${data_files})
list(SORT both)
if(NOT both STREQUAL all_files)
  message(FATAL_ERROR "the install components do not add up to the whole install:\n"
                      "components: ${both}\nwhole: ${all_files}")
endif()
foreach(f ${data_files})
  if(NOT f MATCHES "^${CONTENTDIR}/" AND NOT f MATCHES "^${DOCDIR}/${data_package}/")
    message(FATAL_ERROR "the data package holds ${f}, which is not content")
  endif()
endforeach()
foreach(f ${game_files})
  if(f MATCHES "^${CONTENTDIR}/")
    message(FATAL_ERROR "the program package holds content: ${f}")
  endif()
endforeach()

set(game_expected
    ${BINDIR}/paperstitch
    ${DATADIR}/applications/paperstitch.desktop
    ${DATADIR}/icons/hicolor/48x48/apps/paperstitch.png ${DATADIR}/icons/hicolor/256x256/apps/paperstitch.png
    ${DATADIR}/icons/hicolor/scalable/apps/paperstitch.svg
    ${DATADIR}/metainfo/${APPSTREAM_ID}.metainfo.xml
    ${MANDIR}/man6/paperstitch.6.gz
    ${DOCDIR}/${game_package}/copyright ${DOCDIR}/${game_package}/changelog.gz)
set(data_expected
    ${CONTENTDIR}/project.json ${CONTENTDIR}/scenes/Level0.json
    ${CONTENTDIR}/sprites/ground.png ${CONTENTDIR}/sounds/click.wav ${CONTENTDIR}/icons/paperstitch-64.png
    ${DOCDIR}/${data_package}/copyright ${DOCDIR}/${data_package}/changelog.gz)
foreach(kind game data)
  foreach(f ${${kind}_expected})
    if(NOT f IN_LIST ${kind}_files)
      message(FATAL_ERROR "not installed by the ${kind} component: ${f}")
    endif()
  endforeach()
endforeach()

# A stripped program also lost the compilers' notes.
if(READELF)
  execute_process(COMMAND ${READELF} -S --wide ${WORK}/game/${BINDIR}/paperstitch
                  RESULT_VARIABLE rc OUTPUT_VARIABLE sections)
  if(NOT rc EQUAL 0 OR sections MATCHES "\\.comment|\\.symtab")
    message(FATAL_ERROR "the stripped program keeps its symbols or compilers' notes:\n${sections}")
  endif()
endif()

set(prefix ${WORK}/first)
foreach(f ${all_files})
  if(f MATCHES "^${CONTENTDIR}/.*\\.svg$")
    message(FATAL_ERROR "an SVG source of the art is installed: ${f}")
  endif()
endforeach()
# No folder is installed empty (Debian's checks refuse those in a package).
file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${prefix}/*)
foreach(d ${dirs})
  if(IS_DIRECTORY ${d})
    file(GLOB inside ${d}/*)
    if(NOT inside)
      message(FATAL_ERROR "an empty folder is installed: ${d}")
    endif()
  endif()
endforeach()

# The copyright files are in Debian's machine-readable format; changelog and manual page are
# compressed.
foreach(package ${game_package} ${data_package})
  file(STRINGS ${prefix}/${DOCDIR}/${package}/copyright first LIMIT_COUNT 1)
  if(NOT first STREQUAL "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
    message(FATAL_ERROR "${package}'s copyright file does not declare the machine-readable format: ${first}")
  endif()
endforeach()
foreach(f ${DOCDIR}/${game_package}/changelog.gz ${DOCDIR}/${data_package}/changelog.gz ${MANDIR}/man6/paperstitch.6.gz)
  file(READ ${prefix}/${f} magic LIMIT 2 HEX)
  if(NOT magic STREQUAL "1f8b")
    message(FATAL_ERROR "${f} is not compressed with gzip")
  endif()
endforeach()

# The menu entry names the program and the icon that were installed; the metainfo file names the
# menu entry.
file(STRINGS ${prefix}/${DATADIR}/applications/paperstitch.desktop desktop)
foreach(line "Exec=paperstitch" "Icon=paperstitch" "Type=Application")
  if(NOT line IN_LIST desktop)
    message(FATAL_ERROR "the desktop file lacks \"${line}\"")
  endif()
endforeach()
file(READ ${prefix}/${DATADIR}/metainfo/${APPSTREAM_ID}.metainfo.xml metainfo)
foreach(part "<id>${APPSTREAM_ID}</id>" "<launchable type=\"desktop-id\">paperstitch.desktop</launchable>")
  string(FIND "${metainfo}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the metainfo file lacks ${part}")
  endif()
endforeach()

# The moved tree runs, from its new place.
file(RENAME ${WORK}/first ${WORK}/moved)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${WORK}/moved/${BINDIR}/paperstitch -DCONTENT=${WORK}/moved/${CONTENTDIR}
          -DWORK=${WORK}/run -P ${CMAKE_CURRENT_LIST_DIR}/RunInstalled.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${err}")
endif()

file(REMOVE_RECURSE ${WORK})
