# Installing and packaging: `cmake --install` lays the game out in the GNU directories of the
# prefix, and CPack makes a Debian package of the same tree (`cpack -G DEB`).
#
#   bin/paperstitch                              the program
#   share/paperstitch/                           its content: the authored scenes, templates,
#                                                animations and replays together with the
#                                                generated sprites, sounds and icons
#   share/applications/paperstitch.desktop       the menu entry
#   share/icons/hicolor/<N>x<N>/apps/, scalable/ the icon
#   share/man/man6/paperstitch.6.gz              the manual page
#
# The installed program finds its content relative to its own file (the path from the program's
# folder to the content folder is built into it), so the tree may be moved as a whole.
include(GNUInstallDirs)

set(PAPERSTITCH_INSTALL_CONTENT ${CMAKE_INSTALL_DATADIR}/paperstitch)
file(RELATIVE_PATH PAPERSTITCH_CONTENT_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/paperstitch)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Release.h.in ${PROJECT_BINARY_DIR}/generated/host/core/Release.h @ONLY)

install(TARGETS paperstitch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The authored content without the SVG sources of the art (the game reads the rasterised
# pictures), then the generated content into the same folder: one content root.
install(DIRECTORY ${PAPERSTITCH_SOURCE_CONTENT}/ DESTINATION ${PAPERSTITCH_INSTALL_CONTENT}
        PATTERN "*.svg" EXCLUDE)
install(DIRECTORY ${PAPERSTITCH_GENERATED_CONTENT}/ DESTINATION ${PAPERSTITCH_INSTALL_CONTENT})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/paperstitch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${PAPERSTITCH_ICON_SIZES})
  install(FILES ${PAPERSTITCH_GENERATED_CONTENT}/icons/paperstitch-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME paperstitch.png)
endforeach()
install(FILES ${PAPERSTITCH_SOURCE_CONTENT}/icons/paperstitch.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages are installed compressed, as Debian's policy asks (-n: no name or time stamp in
# the file, so the same page gives the same bytes).
configure_file(${PROJECT_SOURCE_DIR}/packaging/paperstitch.6.in ${PROJECT_BINARY_DIR}/packaging/paperstitch.6 @ONLY)
set(man_page ${PROJECT_BINARY_DIR}/packaging/paperstitch.6.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/paperstitch.6 > ${man_page}
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/paperstitch.6
  COMMENT "Compressing the manual page")
add_custom_target(paperstitch_man ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package. The shared libraries' packages are found by dpkg-shlibdeps; the font the
# game draws its texts with is read from the system's font folder, so its package is named.
set(CPACK_PACKAGE_NAME paperstitch)
set(CPACK_PACKAGE_VENDOR "Paperstitch")
set(CPACK_PACKAGE_CONTACT "Paperstitch developers <paperstitch@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-on puzzle platformer of paper, buttons and thread")
set(CPACK_PACKAGE_DESCRIPTION
    "The player walks, jumps, throws paper airplanes, places springs, cuts threads with scissors and threads pinholes to open the way.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installed game runs: the test installs this build into a folder of its own, moves the
# tree and plays a few frames headless from there.
if(PAPERSTITCH_TESTS)
  add_test(NAME InstalledGameRuns
           COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${PROJECT_BINARY_DIR}/install-test
                   -P ${PROJECT_SOURCE_DIR}/tests/install/InstalledGameRuns.cmake)
endif()
