#!/usr/bin/env bash
# Every installed program has a manual page, and every page renders without a warning.
# Usage: man_test.sh SOURCE_DIR
set -euo pipefail
pages=$1/packaging/man
fail() { echo "FAIL: $*" >&2; exit 1; }
programs=(Lumaro_MTCPs_Mm Ser_94863_Update lumaro-compile bootsim)
[ -d "$1/tools/lumaro-station" ] && programs+=(lumaro-station)
[ -d "$1/tools/lumaro-config" ] && programs+=(lumaro-config)
for program in "${programs[@]}"; do
  [ -s "$pages/$program.1" ] || fail "no manual page for $program"
done
for page in "$pages"/*.1; do
  warnings=$(groff -ww -man -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLE; do
    grep -q "^\.SH \"\?$section" "$page" || fail "$page has no $section section"
  done
done
echo "OK"
