#!/usr/bin/env bash
# The soak run:  bench/soak/run-soak.sh [minutes] [seed]   (default 60 minutes, seed 1)
# Builds the sanitizer build (build/test, as scripts/test.sh configures it), plays every scene of
# the build list round after round under random input, and ends with the memory figures and the
# number of sanitizer reports (each written to build/soak/sanitizer.*).
set -euo pipefail
cd "$(dirname "$0")/../.."
minutes=${1:-60}
seed=${2:-1}
build=build/test
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAPERSTITCH_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
fi
cmake --build "$build" --target paperstitch_soak -j "${JOBS:-4}" >/dev/null
out=build/soak
rm -rf "$out"
mkdir -p "$out"
# The program, the content and the generated sprites and sounds are copied first, so that
# building or editing the checkout while the soak runs changes nothing under it.
cp "$build/bench/soak/paperstitch_soak" "$out/paperstitch_soak"
cp -r content "$out/content"
cp -r "$build/content" "$out/generated"
export PAPERSTITCH_CONTENT="$PWD/$out/content" PAPERSTITCH_GENERATED_CONTENT="$PWD/$out/generated"
# A small quarantine, so that the resident figure settles after the first round instead of
# growing with the sanitizer's own store of freed blocks.
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32:log_path=$PWD/$out/sanitizer"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$PWD/$out/sanitizer"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
set +e
"$out/paperstitch_soak" --minutes "$minutes" --seed "$seed" --data-dir "$out/data" > "$out/soak.log" 2>&1
rc=$?
set -e
grep '^soak: round' "$out/soak.log" | sed -n '1p;$p'
sed -n '/^soak: done/,$p' "$out/soak.log"
reports=$(find "$out" -maxdepth 1 -name 'sanitizer.*' | wc -l)
echo "soak: exit code $rc, $reports sanitizer report file(s) in $out"
exit $rc
