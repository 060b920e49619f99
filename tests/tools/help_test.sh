#!/usr/bin/env bash
# Every program answers --help and --version on standard output with exit 0, with no
# display at all: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
# Usage: help_test.sh BIN_DIR
set -uo pipefail
bin=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
for program in Lumaro_MTCPs_Mm Ser_94863_Update lumaro-station lumaro-compile lumaro-config lumaro-gateway bootsim; do
  [ -x "$bin/$program" ] || fail "$program is not built"
  for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" "$option" 2>/tmp/help_test_err.$$)
    code=$?
    err=$(cat /tmp/help_test_err.$$)
    rm -f /tmp/help_test_err.$$
    [ "$code" -eq 0 ] || fail "$program $option exits $code: $err"
    [ -z "$err" ] || fail "$program $option writes to stderr: $err"
    if [ "$option" = --help ]; then
      grep -qi "usage" <<<"$out" || fail "$program --help prints no usage: $out"
    else
      [ "$out" = "$program 2.500" ] || fail "$program --version prints \"$out\""
    fi
  done
done
# An option that lacks its file is a usage error, told without a display too.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/Ser_94863_Update" --language >/dev/null 2>&1
code=$?
[ "$code" -eq 2 ] || fail "Ser_94863_Update --language without a file exits $code"
# The configurator refuses an option it does not know with its usage and exit 2, whether
# or not there is a display to open its window on.
runtime=$(mktemp -d) # Qt's runtime folder for the window's platform: private, as it wants it
trap 'rm -rf "$runtime"' EXIT
for display in none offscreen; do
  if [ "$display" = none ]; then
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/Lumaro_MTCPs_Mm" --bogus 2>&1 >/dev/null)
  else
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
      "$bin/Lumaro_MTCPs_Mm" --bogus 2>&1 >/dev/null)
  fi
  code=$?
  [ "$code" -eq 2 ] || fail "Lumaro_MTCPs_Mm --bogus ($display) exits $code: $err"
  [ "$(head -n1 <<<"$err")" = 'Lumaro_MTCPs_Mm: unknown argument "--bogus"' ] \
    || fail "Lumaro_MTCPs_Mm --bogus ($display) says: $err"
  grep -q '^Usage: Lumaro_MTCPs_Mm' <<<"$err" || fail "Lumaro_MTCPs_Mm --bogus ($display) shows no usage: $err"
done
# The help names every way to run the updater.
grep -q -- '--read-project' <<<"$("$bin/Ser_94863_Update" --help)" || fail "Ser_94863_Update --help lacks --read-project"
# bootsim's manual page describes every option its --help lists.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
page=$(sed 's/\\-/-/g' "$source_dir/packaging/man/bootsim.1")
options=$("$bin/bootsim" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
[ -n "$options" ] || fail "bootsim --help lists no options"
for option in $options; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page" || fail "bootsim.1 does not name $option"
done
echo OK
