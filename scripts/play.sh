#!/usr/bin/env bash
# The one command to play: installs what is missing, builds the Release build in build/release
# and starts the game from build index 0. Without a display (and without arguments) it says so
# first and plays the whole game headless from the start menu to the ending
# (content/replays/whole-game.jsonl), then writes a contact sheet, one PNG with a picture of
# every scene, whose path it prints. Extra arguments go to the game
# (see ./build/release/app/paperstitch --help).
set -euo pipefail
cd "$(dirname "$0")/.."

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): the game will play headless and write a contact sheet."
fi

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target paperstitch
game=./build/release/app/paperstitch

if [ "$headless" = 0 ] || [ $# -gt 0 ]; then
  exec "$game" "$@"
fi

# The headless play keeps a data folder of its own: the replay starts a new game, which would
# delete the checkpoint saved in the player's own folder.
replay=content/replays/whole-game.jsonl
data=build/release/headless-play
shots="$data/contact-sheet"
rm -rf "$data"
mkdir -p "$shots"
echo "Playing the whole game ($replay)."
"$game" --headless --replay "$replay" --data-dir "$data" --dump-state "$data/whole-game-state.json" >/dev/null

# One picture per scene: the replay played again up to the frame listed for it.
columns=4 cell_w=480 cell_h=270 label_h=30 gap=10
svg="$shots/sheet.svg"
entries=()
n=0
while read -r frame scene; do
  [ -n "$frame" ] || continue
  png=$(printf '%02d-%s.png' "$n" "$scene")
  rm -rf "$data/shot-run"
  "$game" --headless --replay "$replay" --frames "$frame" --data-dir "$data/shot-run" \
    --screenshot "$shots/$png" >/dev/null
  x=$(( gap + (n % columns) * (cell_w + gap) ))
  y=$(( gap + (n / columns) * (cell_h + label_h + gap) ))
  entries+=("<image x=\"$x\" y=\"$y\" width=\"$cell_w\" height=\"$cell_h\" href=\"$png\"/>")
  entries+=("<text x=\"$(( x + 6 ))\" y=\"$(( y + cell_h + 22 ))\" font-family=\"sans-serif\" font-size=\"18\" fill=\"#f4ecd8\">$(( n + 1 )). $scene (frame $frame)</text>")
  n=$(( n + 1 ))
done < content/replays/whole-game.shots
rm -rf "$data/shot-run"
rows=$(( (n + columns - 1) / columns ))
width=$(( gap + columns * (cell_w + gap) ))
height=$(( gap + rows * (cell_h + label_h + gap) ))
{
  echo "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"$width\" height=\"$height\">"
  echo "<rect width=\"$width\" height=\"$height\" fill=\"#3a322c\"/>"
  printf '%s\n' "${entries[@]}"
  echo "</svg>"
} > "$svg"
sheet="$data/contact-sheet.png"
rsvg-convert "$svg" -o "$sheet"
echo "Contact sheet: $(realpath "$sheet")"
