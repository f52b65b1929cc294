#!/usr/bin/env bash
# The one command to play: installs what is missing, builds the Release build in build/release
# and starts the game from build index 0. Without a display it says so first and plays
# headless, writing a screenshot whose path it prints. Extra arguments go to the game
# (see ./build/release/app/paperstitch --help).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): the game will play headless and write a screenshot."
fi

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target paperstitch
exec ./build/release/app/paperstitch "$@"
