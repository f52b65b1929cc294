#!/usr/bin/env bash
# Runs one libFuzzer target for a while:  scripts/fuzz.sh TARGET [seconds]   (default 600)
# TARGET names the reader it feeds (fuzz/<Name>Fuzzer.cpp):
#   scene               scene files, with component types of every field kind
#   game_scene          scene files, with the game's own component types and content
#   template            template files, instantiated with the game's own component types
#   prefs               preferences files (and the JSON reader against the library's)
#   checkpoint          the saved checkpoint record
#   replay              replay files, played into the input service
#   project             project settings
#   animation_clip      animation clip files
#   animator_controller animator controller files, run by an animator
#   mixer               mixer files
#   material            material files
#   sprite              sprite descriptions
# Builds it with clang in build/fuzz (coverage, AddressSanitizer, UndefinedBehaviorSanitizer),
# grows its corpus in build/fuzz/corpus-<target> from the seeds in fuzz/corpus/<target>, and
# leaves any crashing input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
seconds=${2:-600}
case "$target" in
  scene|game_scene|template|replay) max_len=65536 ;;
  prefs|checkpoint|project|animation_clip|animator_controller|mixer|material|sprite) max_len=16384 ;;
  *) echo "usage: scripts/fuzz.sh scene|game_scene|template|prefs|checkpoint|replay|project|animation_clip|animator_controller|mixer|material|sprite [seconds]" >&2
     exit 2 ;;
esac

build=build/fuzz
# Clang 14 cannot emit its function-type check beside coverage counters in coroutine frames
# ("Cannot represent a difference across sections"), so that one check of the undefined-behaviour
# sanitizer is left out.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAPERSTITCH_FUZZ=ON \
    -DPAPERSTITCH_TESTS=OFF -DPAPERSTITCH_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_C_FLAGS_DEBUG="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --build "$build" --target "fuzz_$target" -j "${FUZZ_BUILD_JOBS:-4}"

corpus="$build/corpus-$target"
mkdir -p "$corpus" "$build/artifacts"
cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
dict=()
# Templates are scene files too: they share the dictionary of the game's own names.
dictname=$target
if [ "$target" = template ]; then dictname=game_scene; fi
if [ -f "fuzz/$dictname.dict" ]; then dict=(-dict="fuzz/$dictname.dict"); fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$build/fuzz/fuzz_$target" "$corpus" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" \
  -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1
