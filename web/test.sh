#!/usr/bin/env bash
# The browser tests of the web build (web/tests/browser.test.js): Debian's Chromium, headless,
# driven over the DevTools protocol by playwright-core (from the npm registry, web/tests/
# package-lock.json). Needs build/web/ (./scripts/web.sh --build-only) and a native program
# (build/release or build/test, or PAPERSTITCH_NATIVE) for the picture to compare with.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "[web] Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd web/tests
# The driver's packages as the lock file pins them (installed again only when it changed).
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.lock-copy; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.lock-copy
fi
# The native program to compare with: the Release build's, else the sanitizer build's.
native=$PWD/../../build/release/app/paperstitch
[ -x "$native" ] || native=$PWD/../../build/test/app/paperstitch
export PAPERSTITCH_NATIVE=${PAPERSTITCH_NATIVE:-$native}
node --test --test-concurrency=1 --test-reporter=spec
