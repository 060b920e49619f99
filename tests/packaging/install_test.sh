#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed configurator as
# a new user would: a home and XDG folders of its own, no workspace yet.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
app_id=com.lumaro_automation.Configurator
tmp=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
template=$share/lumaro-configurator/workspace-template

echo "== install layout"
for f in bin/Lumaro_MTCPs_Mm bin/Ser_94863_Update bin/lumaro-compile bin/bootsim \
         share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$app_id.svg \
         share/man/man1/Lumaro_MTCPs_Mm.1.gz share/man/man1/Ser_94863_Update.1.gz \
         share/man/man1/lumaro-compile.1.gz share/man/man1/bootsim.1.gz \
         share/doc/lumaro-configurator/examples/99-lumaro-usb-serial-latency.rules; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png: $(file -b "$png")"
done
for f in LANGUAGE/English.lng LANGUAGE/DefaultFlag.bmp PROJECTS/Example/ParGen.xml \
         PROJECTS/Example/var.xml PROJECTS/Example/Routing.xml; do
  [ -s "$template/$f" ] || fail "template file not installed: $f"
done
[ -d "$template/PROJECTS/Example/bin" ] || fail "the example's bin folder is not installed"
[ -z "$(find "$template" -name .gitkeep)" ] || fail ".gitkeep installed"
# The udev rule is an example for the user to take, never a rule the package sets itself.
[ -z "$(find "$prefix" -path '*rules.d*')" ] || fail "a udev rule installed into a rules folder"
for f in "$prefix"/bin/*; do
  program=$(basename "$f")
  case $program in
    Lumaro_MTCPs_Mm|Ser_94863_Update|lumaro-compile|bootsim|lumaro-station|lumaro-config|lumaro-gateway) ;;
    *) fail "not one of the programs: $f" ;;
  esac
  [ -s "$share/man/man1/$program.1.gz" ] || fail "no manual page installed for $program"
  grep -q "<binary>$program</binary>" "$share/metainfo/$app_id.metainfo.xml" || fail "$program not in the metainfo"
done

echo "== desktop entry and metainfo"
desktop-file-validate "$share/applications/$app_id.desktop"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml"

echo "== first start of the installed configurator, offscreen, as a new user"
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config \
       XDG_CACHE_HOME=$tmp/home/.cache XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=offscreen
unset XDG_DATA_DIRS XDG_CONFIG_DIRS
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
ws=$XDG_DATA_HOME/Lumaro_MTCPs_Mm
mapfile -t template_files < <(cd "$template" && find . -type f | sort)
seeded() {
  [ -d "$ws/MASTER" ] || return 1 # made by the main window, after the template is in
  for f in "${template_files[@]}"; do [ -f "$ws/$f" ] || return 1; done
}
cd "$tmp" # the program must not depend on where it is started from
"$prefix/bin/Lumaro_MTCPs_Mm" >"$tmp/first.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  seeded && break
  kill -0 "$pid" 2>/dev/null || fail "the configurator ended by itself: $(cat "$tmp/first.log")"
  sleep 0.1
done
seeded || fail "the workspace was not seeded within a minute"
kill -0 "$pid" 2>/dev/null || fail "the configurator did not keep running"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
for f in "${template_files[@]}"; do
  cmp -s "$template/$f" "$ws/$f" || fail "$f differs from the template"
done
[ -d "$ws/PROJECTS/Example/bin" ] || fail "the example's bin folder is missing"
[ -d "$ws/LANGUAGE" ] && [ -d "$ws/PROJECTS" ] || fail "workspace folders missing"
[ -z "$(find "$ws" -name '*.write-test*' -o -name '*.new' -o -name '*~')" ] || fail "temporary files left"

echo "== a second start changes nothing the user edited"
printf '<!-- my notes -->\n' >>"$ws/PROJECTS/Example/Routing.xml"
rm "$ws/LANGUAGE/DefaultFlag.bmp"
before=$(cd "$ws" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
[ "$("$prefix/bin/Lumaro_MTCPs_Mm" --print-workspace)" = "$ws" ] || fail "--print-workspace names another folder"
"$prefix/bin/Lumaro_MTCPs_Mm" >"$tmp/second.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the second start ended by itself: $(cat "$tmp/second.log")"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
after=$(cd "$ws" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
[ "$before" = "$after" ] || fail "a second start changed the workspace: $(diff <(echo "$before") <(echo "$after"))"

echo "== --workspace chooses any folder; the installed compiler works on it"
chosen="$tmp/plant north"
[ "$("$prefix/bin/Lumaro_MTCPs_Mm" --print-workspace --workspace "$chosen")" = "$chosen" ] ||
  fail "--workspace not taken"
"$prefix/bin/lumaro-compile" "$chosen/PROJECTS/Example" || fail "lumaro-compile failed on the example"
[ -s "$chosen/PROJECTS/Example/bin/bank_A.bin" ] || fail "no bank file"

echo "== a data folder that cannot be made is named, with what to do"
printf 'x' >"$tmp/blocked"
set +e
XDG_DATA_HOME=$tmp/blocked/share "$prefix/bin/Lumaro_MTCPs_Mm" --print-workspace >/dev/null 2>"$tmp/err"
rc=$?
set -e
[ "$rc" = 1 ] || fail "exit $rc for an unusable workspace"
grep -q "\"$tmp/blocked/share/Lumaro_MTCPs_Mm\"" "$tmp/err" || fail "folder not named: $(cat "$tmp/err")"
grep -q -- "--workspace" "$tmp/err" || fail "no advice: $(cat "$tmp/err")"

echo "== command line"
"$prefix/bin/Lumaro_MTCPs_Mm" --help | grep -q -- "--workspace DIR" || fail "--help"
[ "$("$prefix/bin/Lumaro_MTCPs_Mm" --version)" = "Lumaro_MTCPs_Mm 2.500" ] || fail "--version"
set +e
"$prefix/bin/Lumaro_MTCPs_Mm" --frobnicate >/dev/null 2>&1; rc_unknown=$?
"$prefix/bin/Lumaro_MTCPs_Mm" --print-workspace --workspace >/dev/null 2>&1; rc_missing=$?
set -e
[ "$rc_unknown" = 2 ] && [ "$rc_missing" = 2 ] || fail "usage errors exit $rc_unknown, $rc_missing"
echo "OK"
