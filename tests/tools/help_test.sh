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
echo OK
