#!/usr/bin/env bash
# The one test command: installs what is missing, configures the sanitizer build, builds
# everything (game, tests, benchmarks) and runs every test; then does the same for the Release
# build of the README (optimised at -O3, where the compiler warns differently), so that a build
# only Release refuses cannot pass. The two builds share nothing and run one after the other.
# The web build (its libraries once per machine, then the game as WebAssembly) runs beside
# them, at a lower priority, from the end of the sanitizer build on: the tests leave much of
# the processors idle (the window tests wait on their display, one long test ends each run),
# and the web build fills that time; its browser tests run last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/web.sh --deps-only  # here, where a password can be asked for, not in the background

build=build/test
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAPERSTITCH_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build "$build" -j "$jobs"

# The web build, beside the rest, with the sanitizer build's content tools (their output is the
# same bytes in every build); its output is shown when it is waited for. It runs as a process
# group of its own, so that a stop of this script stops all of it.
mkdir -p build
web_log=build/web-build.log
set -m
PAPERSTITCH_WEB_TOOLS="$build" nice -n 10 ./scripts/web.sh --build-only </dev/null >"$web_log" 2>&1 &
web_pid=$!
set +m
trap 'kill -- -"$web_pid" 2>/dev/null || true' EXIT

# A sanitizer report aborts the test that hit it; leaks in third-party code are listed, with
# reasons, in the suppression file.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The leak check's stop-the-world tracer can crash at exit in programs that drew with the GL
# driver: its interception of dynamic thread-local storage meets the driver's own, and whether it
# fires depends on memory layout. Heap blocks are still checked; only that interception is off.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# The Release build as the README makes it (no fuzz targets), all of it, and its tests.
release=build/release
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAPERSTITCH_FUZZ=OFF
cmake --build "$release" -j "$jobs"
# The window tests drive the same window code as in the sanitizer run above and take two minutes
# on two cores; the Release run leaves them out.
ctest --test-dir "$release" --output-on-failure -j "$jobs" -E '^WindowedGame\.'

# The web build's end, and its tests in a real browser, Debian's Chromium, headless (after the
# native builds: its picture of the menu is compared with the native program's).
web_status=0
wait "$web_pid" || web_status=$?
trap - EXIT
cat "$web_log"
if [ "$web_status" -ne 0 ]; then
  # Built beside the native tests, the web build has been seen to stop at its start without a
  # word (its log says where, since web.sh names a failing command); it is built once more here,
  # alone, and only a failure of that one counts.
  echo "[test] The web build beside the native tests stopped (exit $web_status); building it again alone" >&2
  ./scripts/web.sh --build-only
fi
./web/test.sh
