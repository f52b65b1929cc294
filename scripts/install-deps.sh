#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing:
# as root directly, otherwise through sudo. The window tests start a virtual X display of their
# own (xvfb), drive it through the X test extension (libxtst-dev) and draw with Mesa's software
# OpenGL through GLX (libgl1, libglx-mesa0, libgl1-mesa-dri).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libegl1 libgl1-mesa-dri
  libbullet-dev libbox2d-dev
  libopenal-dev libsndfile1-dev
  nlohmann-json3-dev libcli11-dev
  librsvg2-bin
  appstream
  libx11-dev libxtst-dev libgl1 libglx-mesa0 xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "[setup] Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "[setup] These packages are missing and there is no sudo: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
