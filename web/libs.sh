#!/usr/bin/env bash
# Builds the third-party libraries of the web build as static WebAssembly libraries, from
# Debian's source packages (apt-get source), into a cache folder named by their versions and
# this recipe, so that a machine builds them once. Prints the folder (the install prefix) as its
# last line. Only the library targets the game links are built: no programs, demos or tests.
# SDL2's configuration alone is most of the time (some hundreds of checks, each a compile and
# link with emcc, one after another), so the libraries that do not need SDL2 (Bullet, Box2D,
# libsndfile) are built beside it.
#
#   web/libs.sh            build what is missing, print the prefix
#   web/libs.sh --key      print the cache key only
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export NODE_PATH=/usr/share/nodejs  # the emscripten tools' JavaScript helpers live there

# Debian source package, in build order (SDL2_image and SDL2_ttf need SDL2, SDL2_ttf freetype).
packages=(libsdl2 libsdl2-image freetype libsdl2-ttf bullet box2d libsndfile)

source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1
}

versions=""
for p in "${packages[@]}"; do
  v=$(source_version "$p")
  if [ -z "$v" ]; then
    echo "[web] No source package $p: is there a deb-src entry (scripts/web.sh adds one)?" >&2
    exit 1
  fi
  versions+="$p=$v "
done
emcc_version=$(emcc --version 2>/dev/null | head -1)
key=$(printf '%s\n%s\n' "$versions" "$emcc_version" | cat - "$0" | sha256sum | cut -c1-16)
if [ "${1:-}" = "--key" ]; then
  echo "$key"
  exit 0
fi

cache="${PAPERSTITCH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/paperstitch-web}"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${PAPERSTITCH_JOBS:-$(nproc 2>/dev/null || echo 2)}
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
echo "[web] Building the libraries ($versions) into $prefix" >&2
start=$(date +%s)

fetch() {  # fetch PACKAGE: unpacks the source package into $work/PACKAGE-src, prints the folder
  local p=$1 d="$work/$1-fetch"
  mkdir -p "$d"
  (cd "$d" && apt-get source -qq --only-source "$p" >/dev/null 2>"$d.log") || {
    cat "$d.log" >&2
    exit 1
  }
  find "$d" -mindepth 1 -maxdepth 1 -type d | head -1
}

# Release builds at -O2, static, without the host's CMake packages leaking in.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -Wno-dev)

configure() {  # configure SRC BUILD ARGS...
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" "${common[@]}" "$@" >"$build.log" 2>&1 || {
    tail -40 "$build.log" >&2
    exit 1
  }
}

build() {  # build BUILD [TARGETS...]
  local b=$1
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$b" -j "$jobs" "${targets[@]}" >>"$b.log" 2>&1 || {
    tail -40 "$b.log" >&2
    exit 1
  }
}

install() { cmake --install "$1" >>"$1.log" 2>&1 || { tail -40 "$1.log" >&2; exit 1; }; }

# SDL2: video on the canvas (WebGL), events from the page, audio unused (OpenAL plays sound),
# the browser's gamepads. No threads, haptics, sensors, power or locale queries, no test library.
build_sdl2() {
  src=$(fetch libsdl2)
  configure "$src" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_THREADS=OFF -DSDL_AUDIO=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
    -DSDL_HIDAPI=OFF -DSDL_OFFSCREEN=OFF -DSDL_VIRTUAL_JOYSTICK=OFF -DSDL_MISC=OFF
  build "$work/sdl2"
  install "$work/sdl2"
}

# SDL2_image: PNG (and JPEG) through its built-in stb decoder; no other formats.
build_sdl2_image() {
  src=$(fetch libsdl2-image)
  configure "$src" "$work/sdl2-image" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON
  build "$work/sdl2-image"
  install "$work/sdl2-image"
}

# freetype: the outline fonts only (no compressed fonts, no colour glyphs, no shaping).
build_freetype() {
  src=$(fetch freetype)
  configure "$src" "$work/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build "$work/freetype"
  install "$work/freetype"
}

# SDL2_ttf on that freetype, without its own copies of the libraries.
build_sdl2_ttf() {
  src=$(fetch libsdl2-ttf)
  configure "$src" "$work/sdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_INSTALL=ON
  build "$work/sdl2-ttf"
  install "$work/sdl2-ttf"
}

# Bullet: only the three libraries the game links, with the headers of its source tree.
build_bullet() {
  src=$(fetch bullet)
  configure "$src" "$work/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_DOUBLE_PRECISION=OFF
  build "$work/bullet" LinearMath BulletCollision BulletDynamics
  mkdir -p "$prefix/include/bullet" "$prefix/lib"
  (cd "$src/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
  find "$work/bullet" \( -name 'libLinearMath.a' -o -name 'libBulletCollision.a' -o -name 'libBulletDynamics.a' \) \
    -exec cp {} "$prefix/lib/" \;
}

# Box2D: the library alone.
build_box2d() {
  src=$(fetch box2d)
  configure "$src" "$work/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  build "$work/box2d"
  install "$work/box2d"
}

# libsndfile: WAV and the other built-in formats; no external codecs, programs or tests.
build_sndfile() {
  src=$(fetch libsndfile)
  configure "$src" "$work/sndfile" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
    -DINSTALL_PKGCONFIG_MODULE=ON -DENABLE_SQLITE=OFF -DENABLE_ALSA=OFF
  build "$work/sndfile" sndfile
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$src/include/sndfile.h" "$prefix/include/"
  [ -f "$work/sndfile/include/sndfile.h" ] && cp "$work/sndfile/include/sndfile.h" "$prefix/include/"
  find "$work/sndfile" -maxdepth 2 -name 'libsndfile.a' -exec cp {} "$prefix/lib/" \;
}

# SDL2 and what needs it (SDL2_ttf also freetype, which is quick) here; the others beside it.
( build_bullet; build_box2d; build_sndfile ) &
others=$!
build_freetype
build_sdl2
build_sdl2_image
build_sdl2_ttf
wait "$others" || { echo "[web] A library failed to build (its log is above)" >&2; exit 1; }

printf '%s\n' $versions >"$prefix/versions.txt"
rm -rf "$work"
touch "$prefix/.complete"
echo "[web] Libraries built in $(( $(date +%s) - start )) s." >&2
echo "$prefix"
