# The WebAssembly build (emcmake cmake ... -DPAPERSTITCH_WEB_LIBS=<prefix>): the game for web
# browsers, on WebGL, OpenAL on Web Audio and the page's events. The third-party libraries come
# from the prefix that web/libs.sh builds from Debian's source packages; the header-only ones
# (nlohmann-json, CLI11) are the machine's own headers. No tests or benchmarks: they run natively.
# The generated content (sprites, sounds, icons) comes from a native build of the content tools
# (PAPERSTITCH_WEB_CONTENT), since the tools run on the build machine.
set(PAPERSTITCH_WEB_LIBS "" CACHE PATH "Install prefix of the WebAssembly libraries (web/libs.sh)")
set(PAPERSTITCH_WEB_CONTENT "" CACHE PATH "The generated content of a native build (its content/ folder)")
set(PAPERSTITCH_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder of the page, its script, the .wasm and the data")
if(NOT PAPERSTITCH_WEB_LIBS OR NOT EXISTS "${PAPERSTITCH_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "PAPERSTITCH_WEB_LIBS must name the prefix web/libs.sh built (got '${PAPERSTITCH_WEB_LIBS}')")
endif()
set(PAPERSTITCH_TESTS OFF CACHE BOOL "" FORCE)
set(PAPERSTITCH_BENCH OFF CACHE BOOL "" FORCE)
set(PAPERSTITCH_FUZZ OFF CACHE BOOL "" FORCE)

list(PREPEND CMAKE_PREFIX_PATH "${PAPERSTITCH_WEB_LIBS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${PAPERSTITCH_WEB_LIBS}")
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/web")
# SDL2 from the prefix, not the toolchain's own package file (which asks for its downloaded port).
set(SDL2_DIR "${PAPERSTITCH_WEB_LIBS}/lib/cmake/SDL2" CACHE PATH "" FORCE)

# C++ exceptions: the game catches and reports faults.
#
# Routines hand over to each other (a nested routine's start and end) without tail calls by
# default: the scheduler resumes the next one in a loop (host/core/Coroutine.h). With
# PAPERSTITCH_WEB_TAIL_CALLS=ON await_suspend returns the next coroutine and it is resumed with a
# WebAssembly tail call (-mtail-call), which older browsers lack. Measured on the whole-game
# replay in Chromium: 12,817 frames stepped in 637-760 ms with tail calls and 656-720 ms without
# (three runs each, alternating), the same within the machine's noise; so the default is the
# one that runs on every browser with WebAssembly.
option(PAPERSTITCH_WEB_TAIL_CALLS "Resume routines with WebAssembly tail calls" OFF)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
if(PAPERSTITCH_WEB_TAIL_CALLS)
  add_compile_options(-mtail-call)
  add_link_options(-mtail-call)
else()
  add_compile_definitions(HOST_ROUTINE_TAIL_RESUME=0)
endif()
# Its C++ library has only the experimental coroutine header (host/core/Coroutine.h), which the
# compiler warns will go; it is what there is here.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# pkg-config files for the libraries the host modules ask pkg-config for: Bullet and libsndfile
# from the prefix, and the toolchain's own OpenAL.
set(_web_pc "${CMAKE_BINARY_DIR}/web-pkgconfig")
file(WRITE "${_web_pc}/bullet.pc" "Name: bullet\nDescription: Bullet\nVersion: 3.24\n"
     "Cflags: -I${PAPERSTITCH_WEB_LIBS}/include/bullet\n"
     "Libs: -L${PAPERSTITCH_WEB_LIBS}/lib -lBulletDynamics -lBulletCollision -lLinearMath\n")
file(WRITE "${_web_pc}/sndfile.pc" "Name: sndfile\nDescription: libsndfile\nVersion: 1.2.0\n"
     "Cflags: -I${PAPERSTITCH_WEB_LIBS}/include\nLibs: -L${PAPERSTITCH_WEB_LIBS}/lib -lsndfile\n")
file(WRITE "${_web_pc}/openal.pc" "Name: openal\nDescription: OpenAL on Web Audio\nVersion: 1.1\n"
     "Cflags: -I${EMSCRIPTEN_SYSROOT}/include/AL\nLibs: -lopenal\n")
set(ENV{PKG_CONFIG_LIBDIR} "${_web_pc}")
set(ENV{PKG_CONFIG_PATH} "")

# The header-only libraries: the machine's headers, seen through a folder of links that holds
# nothing else (the rest of /usr/include is the desktop's C library).
set(_web_inc "${CMAKE_BINARY_DIR}/web-include")
foreach(dir nlohmann CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/install-deps.sh installs it)")
  endif()
  file(MAKE_DIRECTORY "${_web_inc}")
  file(CREATE_LINK "/usr/include/${dir}" "${_web_inc}/${dir}" SYMBOLIC)
endforeach()
set(PAPERSTITCH_WEB_HEADER_ONLY "${_web_inc}")
