#!/usr/bin/env bash
# Builds the game for web browsers (WebAssembly, WebGL, Web Audio) into build/web/ and serves
# it on http://127.0.0.1:8000/.
#
#   ./scripts/web.sh                  build, then serve on 127.0.0.1:8000
#   ./scripts/web.sh --build-only     build only
#   ./scripts/web.sh --host 0.0.0.0   serve on every address (a phone on the same network)
#   ./scripts/web.sh --port 8080      another port
#   ./scripts/web.sh --deps-only      install what the build needs, then stop
#
# Installs what is missing from Debian's packages (the emscripten toolchain, a deb-src entry for
# Debian's source packages), builds the third-party libraries from those source packages once
# per machine into ${XDG_CACHE_HOME:-~/.cache}/paperstitch-web/<key> (web/libs.sh), the
# generated content with a native build (PAPERSTITCH_WEB_TOOLS names its folder; else
# build/release when configured, else build/web-tools), then the game (build/web-cmake) into
# build/web/: index.html, shell.js, paperstitch.js, paperstitch.wasm and paperstitch.data (the
# preloaded content).
set -euo pipefail
trap 'echo "[web] Stopped: \"$BASH_COMMAND\" failed (exit $?, line $LINENO)" >&2' ERR
cd "$(dirname "$0")/.."

build_only=0
deps_only=0
host=127.0.0.1
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --deps-only) deps_only=1 ;;
    --host) host=${2:?--host needs an address}; shift ;;
    --port) port=${2:?--port needs a number}; shift ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "[web] Unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done

jobs=${PAPERSTITCH_JOBS:-$(nproc 2>/dev/null || echo 2)}
export PAPERSTITCH_JOBS=$jobs
export NODE_PATH=/usr/share/nodejs  # the emscripten tools' JavaScript helpers live there

# ---- what the build needs ------------------------------------------------------------------
./scripts/install-deps.sh  # the content tools, the header-only libraries, the font
if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
missing=()
for p in emscripten dpkg-dev python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "[web] Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's source packages: a deb-src entry beside each deb entry of the Debian archive.
if [ -z "$(apt-cache showsrc --only-source libsdl2 2>/dev/null | head -1)" ]; then
  echo "[web] Adding a deb-src entry for Debian's source packages"
  src=/etc/apt/sources.list.d/paperstitch-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo_cmd[@]}" tee "$src" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/paperstitch-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

[ "$deps_only" -eq 1 ] && exit 0

# ---- the libraries, the content, the game -----------------------------------------------------
start=$(date +%s)
prefix=$(web/libs.sh | tail -1)

# The generated content from a native build: the one asked for (the test command names its
# sanitizer build, whose content is the same bytes), else the Release build's when there is
# one, else a build of the content tools alone.
tools=${PAPERSTITCH_WEB_TOOLS:-build/release}
if [ -n "${PAPERSTITCH_WEB_TOOLS:-}" ] && [ ! -f "$tools/CMakeCache.txt" ]; then
  echo "[web] PAPERSTITCH_WEB_TOOLS=$tools is not a configured build" >&2
  exit 1
fi
if [ ! -f "$tools/CMakeCache.txt" ]; then
  tools=build/web-tools
  cmake -S . -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAPERSTITCH_TESTS=OFF -DPAPERSTITCH_BENCH=OFF >/dev/null
fi
cmake --build "$tools" -j "$jobs" --target paperstitch_content >/dev/null

# The web's copy of the generated content: the same files, with the sounds as IMA ADPCM WAV
# files, a quarter of the size of 16-bit PCM (libsndfile reads both), so the page loads fast.
content=build/web-content
mkdir -p "$content" build/web-tools
converter=build/web-tools/wav-adpcm
if [ ! -x "$converter" ] || [ web/tools/wav-adpcm.cpp -nt "$converter" ]; then
  c++ -O2 -Wall -Wextra -Werror web/tools/wav-adpcm.cpp -lsndfile -o "$converter"
fi
(cd "$tools/content" && find . -type f) | while read -r f; do
  in="$tools/content/$f" out="$content/$f"
  [ -f "$out" ] && [ ! "$in" -nt "$out" ] && continue
  mkdir -p "$(dirname "$out")"
  case "$f" in
    *.wav) "$converter" "$in" "$out" ;;
    *) cp "$in" "$out" ;;
  esac
done

emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPAPERSTITCH_WEB_LIBS="$prefix" -DPAPERSTITCH_WEB_CONTENT="$PWD/$content" \
  -DPAPERSTITCH_WEB_OUT="$PWD/build/web" >/dev/null
cmake --build build/web-cmake -j "$jobs"

size() { du -k "$1" | cut -f1; }
echo "[web] Built build/web/ in $(( $(date +%s) - start )) s: paperstitch.wasm $(size build/web/paperstitch.wasm) KiB," \
     "paperstitch.data $(size build/web/paperstitch.data) KiB, paperstitch.js $(size build/web/paperstitch.js) KiB."
[ "$build_only" -eq 1 ] && exit 0

exec python3 web/serve.py --dir build/web --host "$host" --port "$port"
