# Installing and packaging. `cmake --install` lays the game out in one of two layouts, chosen by
# PAPERSTITCH_INSTALL_LAYOUT:
#
#   GNU (the default)                   Debian (the layout of Debian's games)
#   bin/paperstitch                     games/paperstitch                  the program
#   share/paperstitch/                  share/games/paperstitch/           its content
#
# and in both: the menu entry share/applications/paperstitch.desktop, the icon in
# share/icons/hicolor/, the AppStream description share/metainfo/<id>.metainfo.xml, the manual
# page share/man/man6/paperstitch.6.gz and, per package, share/doc/<package>/copyright and
# changelog.gz. The content is the authored scenes, templates, animations and replays together
# with the generated sprites, sounds and icons, in one folder.
#
# The installed program finds its content relative to its own file (the path from the program's
# folder to the content folder is built into it), so an installed tree may be moved as a whole.
#
# Two install components, which are the two Debian packages: `game` (paperstitch: the program,
# the menu entry, icon, metainfo and manual page) and `data` (paperstitch-data, architecture
# independent: the content). A build of the Debian layout makes both packages with
# `cpack -G DEB` (packaging/build-debs.sh builds them with Debian's hardening flags); a build of
# the GNU layout makes a relocatable tarball with `cpack`.
include(GNUInstallDirs)

set(PAPERSTITCH_INSTALL_LAYOUT GNU CACHE STRING
    "Install layout: GNU (bin/, share/paperstitch/) or Debian (games/, share/games/paperstitch/)")
set_property(CACHE PAPERSTITCH_INSTALL_LAYOUT PROPERTY STRINGS GNU Debian)
if(PAPERSTITCH_INSTALL_LAYOUT STREQUAL "Debian")
  set(PAPERSTITCH_INSTALL_BINDIR games)
  set(PAPERSTITCH_INSTALL_CONTENT ${CMAKE_INSTALL_DATADIR}/games/paperstitch)
elseif(PAPERSTITCH_INSTALL_LAYOUT STREQUAL "GNU")
  set(PAPERSTITCH_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(PAPERSTITCH_INSTALL_CONTENT ${CMAKE_INSTALL_DATADIR}/paperstitch)
else()
  message(FATAL_ERROR "PAPERSTITCH_INSTALL_LAYOUT is \"${PAPERSTITCH_INSTALL_LAYOUT}\"; it must be GNU or Debian.")
endif()
# The relative path holds for any prefix as long as both folders are relative to it.
cmake_path(ABSOLUTE_PATH PAPERSTITCH_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE bindir_full)
cmake_path(ABSOLUTE_PATH PAPERSTITCH_INSTALL_CONTENT BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE content_full)
file(RELATIVE_PATH PAPERSTITCH_CONTENT_FROM_PROGRAM ${bindir_full} ${content_full})
configure_file(${CMAKE_CURRENT_LIST_DIR}/Release.h.in ${PROJECT_BINARY_DIR}/generated/host/core/Release.h @ONLY)

# The package names, the AppStream identifier and the contact address are used by the package
# metadata, the copyright file and the metainfo file alike. The project has no domain of its
# own yet: "paperstitch.example" (a name reserved for examples, which reaches nobody) stands in
# for it in both the identifier and the address, to be replaced together.
set(PAPERSTITCH_PACKAGE paperstitch)
set(PAPERSTITCH_DATA_PACKAGE paperstitch-data)
set(PAPERSTITCH_APPSTREAM_ID example.paperstitch.paperstitch)
set(PAPERSTITCH_CONTACT "Paperstitch developers <developers@paperstitch.example>")

# The release the packages carry is the first entry of packaging/changelog (Debian's format): its
# version must be the project's, and its date is the release date in the metainfo file.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^paperstitch \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog does not start with a \"paperstitch (<version>) ...\" entry.")
endif()
set(changelog_version ${CMAKE_MATCH_1})
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's latest entry is for ${changelog_version}, the project is "
                      "${PROJECT_VERSION}: add an entry for the new version.")
endif()
set(changelog_date "")
foreach(line ${changelog_lines})
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(month_name ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${month_name} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    string(LENGTH "${day}" day_digits)
    if(day_digits EQUAL 1)
      set(day 0${day})
    endif()
    set(changelog_date ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(NOT changelog_date)
  message(FATAL_ERROR "packaging/changelog's latest entry has no trailer line with its date.")
endif()
set(PAPERSTITCH_RELEASE_DATE ${changelog_date})

install(TARGETS paperstitch RUNTIME DESTINATION ${PAPERSTITCH_INSTALL_BINDIR} COMPONENT game)
# A stripped install (`cmake --install --strip`, and cpack's) also drops the compilers' notes
# from the program, as Debian's own stripping does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PAPERSTITCH_INSTALL_BINDIR}/paperstitch\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT game)
endif()

# The authored content without the SVG sources of the art (the game reads the rasterised
# pictures), then the generated content into the same folder: one content root. The authored
# files are installed one folder at a time, so that a folder that holds only SVG sources is not
# left behind empty.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS RELATIVE ${PAPERSTITCH_SOURCE_CONTENT}
     ${PAPERSTITCH_SOURCE_CONTENT}/*)
list(FILTER content_files EXCLUDE REGEX "\\.svg$")
set(content_dirs)
foreach(f ${content_files})
  get_filename_component(dir ${f} DIRECTORY)
  if(dir STREQUAL "")
    set(dir .)
  endif()
  string(MAKE_C_IDENTIFIER "dir_${dir}" key)
  list(APPEND ${key} ${PAPERSTITCH_SOURCE_CONTENT}/${f})
  list(APPEND content_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES content_dirs)
foreach(dir ${content_dirs})
  string(MAKE_C_IDENTIFIER "dir_${dir}" key)
  install(FILES ${${key}} DESTINATION ${PAPERSTITCH_INSTALL_CONTENT}/${dir} COMPONENT data)
endforeach()
install(DIRECTORY ${PAPERSTITCH_GENERATED_CONTENT}/ DESTINATION ${PAPERSTITCH_INSTALL_CONTENT} COMPONENT data)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/paperstitch.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
foreach(size ${PAPERSTITCH_ICON_SIZES})
  install(FILES ${PAPERSTITCH_GENERATED_CONTENT}/icons/paperstitch-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME paperstitch.png
          COMPONENT game)
endforeach()
install(FILES ${PAPERSTITCH_SOURCE_CONTENT}/icons/paperstitch.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)

configure_file(${PROJECT_SOURCE_DIR}/packaging/paperstitch.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${PAPERSTITCH_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${PAPERSTITCH_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Manual page and changelog are installed compressed, as Debian's policy asks (-n: no name or
# time stamp in the file, so the same text gives the same bytes).
# The manual page names the folders where the packages put them, or the configured prefix's.
if(PAPERSTITCH_INSTALL_LAYOUT STREQUAL "Debian")
  set(man_prefix /usr)
else()
  set(man_prefix ${CMAKE_INSTALL_PREFIX})
endif()
cmake_path(ABSOLUTE_PATH PAPERSTITCH_INSTALL_BINDIR BASE_DIRECTORY ${man_prefix} OUTPUT_VARIABLE PAPERSTITCH_MAN_PROGRAM)
string(APPEND PAPERSTITCH_MAN_PROGRAM /paperstitch)
cmake_path(ABSOLUTE_PATH PAPERSTITCH_INSTALL_CONTENT BASE_DIRECTORY ${man_prefix} OUTPUT_VARIABLE PAPERSTITCH_MAN_CONTENT)
configure_file(${PROJECT_SOURCE_DIR}/packaging/paperstitch.6.in ${PROJECT_BINARY_DIR}/packaging/paperstitch.6 @ONLY)
set(man_page ${PROJECT_BINARY_DIR}/packaging/paperstitch.6.gz)
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/paperstitch.6 > ${man_page}
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/paperstitch.6
  COMMENT "Compressing the manual page")
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(paperstitch_packaging_files ALL DEPENDS ${man_page} ${changelog_gz})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# Every package carries the copyright file and the changelog in its own documentation folder
# (changelog.gz: the packages are native, their version has no Debian revision).
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
foreach(component game data)
  if(component STREQUAL "game")
    set(package ${PAPERSTITCH_PACKAGE})
  else()
    set(package ${PAPERSTITCH_DATA_PACKAGE})
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# Packages.
set(CPACK_PACKAGE_NAME ${PAPERSTITCH_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Paperstitch")
set(CPACK_PACKAGE_CONTACT ${PAPERSTITCH_CONTACT})
set(CPACK_STRIP_FILES ON)
if(PAPERSTITCH_INSTALL_LAYOUT STREQUAL "Debian")
  # The two Debian packages (each description's first line is its synopsis; with no package-wide
  # summary set, CPack adds none above it): the program depends on its data at the same version, and on the
  # packages of the shared libraries it uses. Those are found by dpkg-shlibdeps at packaging
  # time (cmake/DebianDepends.cmake), for the libraries the program links and for those its
  # window library opens at run time, which no link records (see packaging/runtime-libraries.c).
  # The font the game draws its texts with is read from the system's font folder, so its
  # package is named here.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL game data)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_GAME_DEPENDS data)

  set(CPACK_DEBIAN_GAME_PACKAGE_NAME ${PAPERSTITCH_PACKAGE})
  set(CPACK_DEBIAN_GAME_DESCRIPTION
      "side-on puzzle platformer of paper, buttons and thread
The player walks, jumps, throws paper airplanes, places springs, cuts threads
with scissors and threads pinholes to open the way, through levels, chapter
scenes and illustrated story sequences. It is played with the mouse and the
keyboard.")
  set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")

  set(CPACK_DEBIAN_DATA_PACKAGE_NAME ${PAPERSTITCH_DATA_PACKAGE})
  set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_DATA_PACKAGE_SOURCE ${PAPERSTITCH_PACKAGE})  # both come from one source
  set(CPACK_DEBIAN_DATA_DESCRIPTION
      "side-on puzzle platformer of paper, buttons and thread - game data
The player walks, jumps, throws paper airplanes, places springs, cuts threads
with scissors and threads pinholes to open the way.
.
This package holds the architecture-independent data of the game: its scenes,
templates, animations, replays, sprites and sounds.")

  # Read by cpack: the program package's dependencies, computed from the built binaries.
  add_executable(paperstitch_runtime_libraries ${PROJECT_SOURCE_DIR}/packaging/runtime-libraries.c)
  find_library(PAPERSTITCH_GL_LIBRARY NAMES libGL.so.1 REQUIRED)
  find_library(PAPERSTITCH_EGL_LIBRARY NAMES libEGL.so.1 REQUIRED)
  target_link_libraries(paperstitch_runtime_libraries PRIVATE ${PAPERSTITCH_GL_LIBRARY} ${PAPERSTITCH_EGL_LIBRARY})
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/binaries.cmake CONTENT
       "set(PAPERSTITCH_PROGRAM \"$<TARGET_FILE:paperstitch>\")\nset(PAPERSTITCH_RUNTIME_LIBRARIES \"$<TARGET_FILE:paperstitch_runtime_libraries>\")\n")
  set(CPACK_PAPERSTITCH_BINARIES ${PROJECT_BINARY_DIR}/packaging/binaries.cmake)
  set(CPACK_PAPERSTITCH_GAME_DEPENDS "fonts-dejavu-core")
else()
  # A tarball of the plain prefix, which runs wherever it is unpacked.
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-on puzzle platformer of paper, buttons and thread")
endif()
# Read by cpack: computes the Debian packages' dependencies, and refuses to make Debian packages
# of the GNU layout.
set(CPACK_PAPERSTITCH_LAYOUT ${PAPERSTITCH_INSTALL_LAYOUT})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianDepends.cmake)
include(CPack)

# The installed game runs: the test installs this build into a folder of its own, component by
# component and whole, checks the layout, moves the tree and plays a few frames headless from
# there.
if(PAPERSTITCH_TESTS)
  add_test(NAME InstalledGameRuns
           COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${PROJECT_BINARY_DIR}/install-test
                   -DBINDIR=${PAPERSTITCH_INSTALL_BINDIR} -DCONTENTDIR=${PAPERSTITCH_INSTALL_CONTENT}
                   -DDATADIR=${CMAKE_INSTALL_DATADIR} -DMANDIR=${CMAKE_INSTALL_MANDIR}
                   -DDOCDIR=${CMAKE_INSTALL_DATAROOTDIR}/doc -DAPPSTREAM_ID=${PAPERSTITCH_APPSTREAM_ID}
                   -DPACKAGES=${PAPERSTITCH_PACKAGE}+${PAPERSTITCH_DATA_PACKAGE} -DREADELF=${CMAKE_READELF}
                   -P ${PROJECT_SOURCE_DIR}/tests/install/InstalledGameRuns.cmake)
  # The metainfo file passes AppStream's validator with no error and no warning.
  # (scripts/install-deps.sh installs the validator.)
  find_program(APPSTREAMCLI appstreamcli)
  if(APPSTREAMCLI)
    add_test(NAME MetainfoValid
             COMMAND ${APPSTREAMCLI} validate --no-net
                     ${PROJECT_BINARY_DIR}/packaging/${PAPERSTITCH_APPSTREAM_ID}.metainfo.xml)
  else()
    add_test(NAME MetainfoValid
             COMMAND ${CMAKE_COMMAND} -E echo "appstreamcli is not installed: run scripts/install-deps.sh")
    set_tests_properties(MetainfoValid PROPERTIES WILL_FAIL ON)
  endif()
endif()
