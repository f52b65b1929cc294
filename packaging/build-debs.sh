#!/usr/bin/env bash
# Builds the game's two Debian packages, paperstitch (the program) and paperstitch-data (its
# architecture-independent content), and checks them:
#   packaging/build-debs.sh [BUILD_FOLDER]        (default build/deb; the packages land there)
#
# The build is a Release build of the Debian layout (/usr/games/paperstitch, content in
# /usr/share/games/paperstitch) with Debian's hardening flags from dpkg-buildflags: stack
# protector, fortified functions, read-only relocations bound at start-up, and a
# position-independent executable. Needs dpkg-dev, and lintian and appstream for the checks.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/deb}
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The flags are given on every configure (not read from the environment, which CMake does only
# the first time), so a build folder never keeps old ones.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPAPERSTITCH_INSTALL_LAYOUT=Debian -DPAPERSTITCH_TESTS=OFF -DPAPERSTITCH_BENCH=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  "${launcher[@]}"
cmake --build "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)

packaging/check-debs.sh "$build"/*.deb
