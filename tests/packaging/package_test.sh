#!/usr/bin/env bash
# Builds the Debian package from the build and reads what it holds and needs.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$tmp/cpack.log")"
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -s "${debs[0]}" ] || fail "no package: $(ls "$tmp/out")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/Lumaro_MTCPs_Mm ./usr/bin/Ser_94863_Update ./usr/bin/lumaro-compile ./usr/bin/bootsim \
         ./usr/share/applications/com.lumaro_automation.Configurator.desktop \
         ./usr/share/metainfo/com.lumaro_automation.Configurator.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/com.lumaro_automation.Configurator.svg \
         ./usr/share/icons/hicolor/48x48/apps/com.lumaro_automation.Configurator.png \
         ./usr/share/lumaro-configurator/workspace-template/PROJECTS/Example/ParGen.xml \
         ./usr/share/lumaro-configurator/workspace-template/LANGUAGE/English.lng \
         ./usr/share/man/man1/Lumaro_MTCPs_Mm.1.gz; do
  grep -qxF "$f" <<<"$contents" || fail "not in the package: $f"
done
for program in lumaro-station lumaro-gateway; do
  if [ -x "$build/bin/$program" ]; then
    grep -qxF ./usr/bin/$program <<<"$contents" || fail "not in the package: $program"
    grep -qxF ./usr/share/man/man1/$program.1.gz <<<"$contents" || fail "no manual page for $program"
  fi
done
if grep -E '_tests$|bench_|/include/|\.a$|/tests/' <<<"$contents"; then fail "build-only files in the package"; fi
if grep -v '^\./usr/' <<<"$contents" | grep -v '^\./$'; then fail "files outside /usr"; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Installed-Size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
[ -n "$depends" ] || fail "no Depends line"
if tr ',' '\n' <<<"$depends" | grep -E -- '-dev( |$)'; then fail "a -dev package among the dependencies"; fi
for lib in libc6 libqt6core6 libqt6widgets6 libqt6xml6 libqt6network6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "$lib missing from Depends"
done
# Qt's own texts in the user's language come with Qt's translations.
grep -qE '(^|, )qt6-translations-l10n( |,|$)' <<<"$(dpkg-deb -f "$deb" Recommends)" \
  || fail "qt6-translations-l10n is not recommended"
echo "OK"
