#!/usr/bin/env bash
# Runs the tests that depend on time (CTest label "timing") ROUNDS times (default 5) while
# a busy loop keeps every core saturated, as other work does on a shared machine.
#   scripts/stress-tests.sh [ROUNDS]
# Builds first (scripts/build.sh). Prints each round's result and its failing tests, then
# "N of ROUNDS rounds passed"; exits 0 only when every round passed. The busy loops are
# this script's own processes, ended by their ids when it ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/stress-tests.sh [ROUNDS]   (ROUNDS: a whole number from 1, default 5)" >&2
  exit 2
fi

scripts/build.sh

load_pids=()
stop_load() {
  if [ ${#load_pids[@]} -gt 0 ]; then
    kill "${load_pids[@]}" 2>/dev/null || true
    wait "${load_pids[@]}" 2>/dev/null || true
    load_pids=()
  fi
}
trap stop_load EXIT
trap 'stop_load; exit 130' INT
trap 'stop_load; exit 143' TERM

cores=$(nproc)
for _ in $(seq "$cores"); do
  # A busy loop that asks for nothing but the processor.
  bash -c 'while :; do :; done' &
  load_pids+=("$!")
done
echo "== load: ${#load_pids[@]} busy loop(s) on $cores core(s): ${load_pids[*]}"

passed=0
log_dir=build/stress
mkdir -p "$log_dir"
for round in $(seq "$rounds"); do
  log="$log_dir/round-$round.log"
  started=$(date +%s)
  if (cd build && QT_QPA_PLATFORM=offscreen ctest -L timing -j"$cores" --output-on-failure --no-tests=error) >"$log" 2>&1; then
    result=passed
    passed=$((passed + 1))
  else
    result=FAILED
  fi
  echo "round $round of $rounds: $result in $(($(date +%s) - started)) s; $(cut -d' ' -f1-3 /proc/loadavg) load"
  if [ "$result" = FAILED ]; then
    # ctest's own summary names each failed program; the log holds their output.
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || true
    grep -E '^\[  FAILED  \] .*\(' "$log" | sed 's/^/    /' || true
    echo "  output: $log"
  fi
done
echo "$passed of $rounds rounds passed"
[ "$passed" -eq "$rounds" ]
