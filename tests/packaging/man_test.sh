#!/usr/bin/env bash
# Every installed program has a manual page, and every page renders without a warning.
# Usage: man_test.sh SOURCE_DIR
set -euo pipefail
pages=$1/packaging/man
fail() { echo "FAIL: $*" >&2; exit 1; }
programs=(Lumaro_MTCPs_Mm Ser_94863_Update lumaro-compile bootsim)
[ -d "$1/tools/lumaro-station" ] && programs+=(lumaro-station)
[ -d "$1/tools/lumaro-config" ] && programs+=(lumaro-config)
[ -d "$1/tools/lumaro-gateway" ] && programs+=(lumaro-gateway)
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
# One footer for every page: the same date, source and manual.
footers=$(for page in "$pages"/*.1; do sed -n '1s/^\.TH [^ ]* 1 //p' "$page"; done | sort -u)
[ "$(printf '%s\n' "$footers" | wc -l)" -eq 1 ] || fail "pages differ in their footers: $footers"
# Each page points to every other program.
for page in "$pages"/*.1; do
  see=$(sed -n '/^\.SH SEE ALSO/,/^\.SH /p' "$page")
  for program in "${programs[@]}"; do
    [ "$page" = "$pages/$program.1" ] && continue
    grep -q "^\.BR ${program//-/\\\\-} (1)" <<<"$see" || fail "$page: SEE ALSO misses $program"
  done
done
# Where the firmware goes and who may use the serial port, in the configurator's page.
for needed in sim94863_A.sim sim94863_K.sim dialout; do
  grep -q "$needed" "$pages/Lumaro_MTCPs_Mm.1" || fail "Lumaro_MTCPs_Mm.1 does not name $needed"
done
# What SIGTERM does to the station, in the manual page as in the README.
sigterm=$(tr '\n' ' ' <"$1/README.md" | tr -s ' ' | grep -o 'SIGTERM and SIGHUP[^.]*\.' | head -n1)
[ -n "$sigterm" ] || fail "the README does not say what SIGTERM does to lumaro-station"
grep -v '^\.' "$pages/lumaro-station.1" | sed 's/\\-/-/g' | tr '\n' ' ' | tr -s ' ' | grep -qF "$sigterm" \
  || fail "lumaro-station.1 does not say: $sigterm"
echo "OK"
