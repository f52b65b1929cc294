#!/usr/bin/env bash
# Checks the game's Debian packages (packaging/build-debs.sh runs it on the ones it made):
#   packaging/check-debs.sh paperstitch_<version>_<arch>.deb paperstitch-data_<version>_all.deb
#
# - lintian (pedantic) reports no error and no warning;
# - the metainfo file passes AppStream's validator with no error and no warning;
# - the program package depends on its data package at its own version and on the GL and EGL
#   libraries; the data package is architecture-independent; no folder is empty; the program
#   is built with Debian's hardening;
# - unpacked into a folder of their own, the game runs from there and reads the content that
#   the data package put in the Debian layout beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

game="" data=""
for deb in "$@"; do
  case "$(dpkg-deb -f "$deb" Package)" in
    paperstitch) game=$deb ;;
    paperstitch-data) data=$deb ;;
  esac
done
if [ -z "$game" ] || [ -z "$data" ]; then
  echo "check-debs: give both packages, paperstitch and paperstitch-data" >&2
  exit 1
fi

fail() {
  echo "check-debs: $*" >&2
  exit 1
}

echo "== lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning "$game" "$data"

version=$(dpkg-deb -f "$game" Version)
depends=$(dpkg-deb -f "$game" Depends)
echo "== Depends of paperstitch: $depends"
for wanted in "paperstitch-data (= $version)" "libgl1" "libegl1" "libsdl2-2.0-0" "fonts-dejavu-core"; do
  case ", $depends" in
    *", $wanted"*) ;;
    *) fail "paperstitch does not depend on $wanted" ;;
  esac
done
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "paperstitch-data is not Architecture: all"
[ "$(dpkg-deb -f "$data" Version)" = "$version" ] || fail "the packages' versions differ"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$game" "$root"
dpkg-deb -x "$data" "$root"
empty=$(find "$root" -mindepth 1 -type d -empty)
[ -z "$empty" ] || fail "empty folders: $empty"

# The hardening that lintian reports only as information is required here: bound at start-up,
# read-only relocations, position-independent, stack protector and fortified functions.
# (Each listing is read whole first: grep -q would stop reading early and fail the pipe.)
program="$root/usr/games/paperstitch"
dynamic=$(readelf -d "$program")
headers=$(readelf -hlW "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -q "FLAGS.*BIND_NOW" <<<"$dynamic" || fail "the program is not linked with -z now"
grep -q "GNU_RELRO" <<<"$headers" || fail "the program is not linked with -z relro"
grep -q "DYN (Position-Independent Executable" <<<"$headers" || fail "the program is not PIE"
grep -q " __stack_chk_fail@" <<<"$symbols" || fail "the program has no stack protector"
grep -Eq " __[a-z]+_chk@" <<<"$symbols" || fail "the program uses no fortified functions"

echo "== appstreamcli validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

echo "== the unpacked game runs"
cmake -DPROGRAM="$root/usr/games/paperstitch" -DCONTENT="$root/usr/share/games/paperstitch" \
  -DWORK="$root/run" -P "$here/../tests/install/RunInstalled.cmake"

for deb in "$game" "$data"; do
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
done
echo "check-debs: the packages passed"
