# The web build's output (cmake/Web.cmake): the page, its script, the game's script and .wasm,
# and the preloaded content, all in PAPERSTITCH_WEB_OUT (scripts/web.sh: build/web/).
#
# The content is preloaded where an installed copy keeps it beside its program
# (/paperstitch/share/paperstitch beside /paperstitch/bin/paperstitch, host/platform/web), the
# authored files without the SVG sources of the art, then the generated sprites, sounds and
# icons; the text font at the path the desktop's package gives it.
set(_web_content_mount /paperstitch/share/paperstitch)
set(_web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT PAPERSTITCH_WEB_CONTENT OR NOT EXISTS "${PAPERSTITCH_WEB_CONTENT}/sprites")
  message(FATAL_ERROR "PAPERSTITCH_WEB_CONTENT must name a native build's generated content (got '${PAPERSTITCH_WEB_CONTENT}')")
endif()
if(NOT EXISTS "${_web_font}")
  message(FATAL_ERROR "${_web_font} is missing (Debian's fonts-dejavu-core)")
endif()

set_target_properties(paperstitch PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${PAPERSTITCH_WEB_OUT}")
target_link_options(paperstitch PRIVATE
  # The page starts the game once the saved data is loaded (web/shell.js); the runtime stays
  # after main returns, since the frames come from the browser.
  "SHELL:-s INVOKE_RUN=0" "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['callMain','FS','ccall']"
  "SHELL:-s ENVIRONMENT=web" "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s MAX_WEBGL_VERSION=2" "SHELL:-s FORCE_FILESYSTEM=1"
  -lopenal -lEGL -lGL -lhtml5 -lidbfs.js
  "SHELL:--exclude-file *.svg"
  "SHELL:--preload-file ${PAPERSTITCH_SOURCE_CONTENT}@${_web_content_mount}"
  "SHELL:--preload-file ${PAPERSTITCH_WEB_CONTENT}@${_web_content_mount}"
  "SHELL:--preload-file ${_web_font}@${_web_font}")
# The page and its script beside the game.
set(_web_page_files index.html shell.js)
set(_web_copies)
foreach(f ${_web_page_files})
  add_custom_command(OUTPUT "${PAPERSTITCH_WEB_OUT}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/web/${f}" "${PAPERSTITCH_WEB_OUT}/${f}"
    DEPENDS "${PROJECT_SOURCE_DIR}/web/${f}" VERBATIM)
  list(APPEND _web_copies "${PAPERSTITCH_WEB_OUT}/${f}")
endforeach()
# The page's icon: the game's own.
add_custom_command(OUTPUT "${PAPERSTITCH_WEB_OUT}/icon.png"
  COMMAND ${CMAKE_COMMAND} -E copy "${PAPERSTITCH_WEB_CONTENT}/icons/paperstitch-64.png" "${PAPERSTITCH_WEB_OUT}/icon.png"
  DEPENDS "${PAPERSTITCH_WEB_CONTENT}/icons/paperstitch-64.png" VERBATIM)
list(APPEND _web_copies "${PAPERSTITCH_WEB_OUT}/icon.png")
add_custom_target(paperstitch_page ALL DEPENDS ${_web_copies})
# The preloaded content is packed when the game links: a changed content file links it again.
file(GLOB_RECURSE _web_content_files CONFIGURE_DEPENDS "${PAPERSTITCH_SOURCE_CONTENT}/*.json"
     "${PAPERSTITCH_SOURCE_CONTENT}/*.jsonl" "${PAPERSTITCH_WEB_CONTENT}/*.png" "${PAPERSTITCH_WEB_CONTENT}/*.wav")
set_property(TARGET paperstitch APPEND PROPERTY LINK_DEPENDS ${_web_content_files})
add_dependencies(paperstitch paperstitch_page)
