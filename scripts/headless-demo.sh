#!/usr/bin/env bash
# Without a display: the configurator's main job from the command line. Compiles
# the example configuration, then flashes firmware and bank file into the
# simulated converter (bootsim on a pseudo-terminal) with the serial updater in
# headless mode, reading both back, and checks what the device holds.
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
conf="$bin/PROJECTS/Example"
master="$bin/MASTER"
variant="${DEMO_VARIANT:-A}"
fw="$master/sim94863_${variant}.sim"

echo "== Compiling $conf"
"$bin/lumaro-compile" "$conf"
ls -l "$conf/bin"

# The real firmware files come with the product; the demo uses a stand-in image
# (never replacing a file that is already there).
if ! ls "$master" | grep -qix "sim94863_${variant}.sim"; then
  echo "== No firmware file in $master: writing a 16 KiB stand-in image as $(basename "$fw")"
  head -c 16384 /dev/urandom > "$fw"
fi

dump="$(mktemp -d)"
out="$(mktemp)"
cleanup() {
  [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$dump" "$out"
}
trap cleanup EXIT

echo "== Starting the simulated converter (variant $variant, 115200 baud)"
"$bin/bootsim" --variant "$variant" --baud 115200 --dump "$dump" --exit-on-close > "$out" &
sim_pid=$!
for _ in $(seq 100); do
  [ -s "$out" ] && break
  sleep 0.05
done
port="$(head -n 1 "$out")"
[ -n "$port" ] || { echo "bootsim did not start"; exit 1; }
echo "   device on $port"

echo "== Updating: firmware and configuration, each read back and compared"
set +e
"$bin/Ser_94863_Update" --headless "$port" FW FR PW PR "$master" "$conf/bin/"
rc=$?
set -e
# Let bootsim see the port close and write its dump.
for _ in $(seq 100); do
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.05
done
kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
sim_pid=

bank="$conf/bin/bank_A.bin"
[ "$variant" = K ] && bank="$conf/bin/bank_k.bin"
check() { # file region-dump
  local size
  size=$(stat -c %s "$1")
  if [ -f "$2" ] && cmp -s -n "$size" "$1" "$2"; then
    echo "   device holds $(basename "$1") ($size bytes): identical"
  else
    echo "   device does NOT hold $(basename "$1") as written"; rc=1
  fi
}
echo "== What the simulated device holds"
check "$fw" "$dump/firmware.bin"
check "$bank" "$dump/project.bin"
if [ "$rc" -eq 0 ]; then echo "== Update finished: OK"; else echo "== Update failed (exit $rc)"; fi
exit "$rc"
