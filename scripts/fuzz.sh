#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang into build-fuzz/ and runs each
# for SECONDS (default 60), two at a time at the lowest priority.
#   scripts/fuzz.sh SECONDS [TARGET...]
# New inputs go to build-fuzz/corpus/<target>/, crashing ones to build-fuzz/findings/<target>/,
# the output of each run to build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_language_file fuzz_project_readers fuzz_project_writers fuzz_compile
           fuzz_boot_replies fuzz_command_line fuzz_http_reply fuzz_table_csv fuzz_image_decoder fuzz_station_records
           fuzz_rtu_framer)
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMARO_FUZZ=ON -DBUILD_TESTING=OFF -DLUMARO_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

out=build-fuzz
data=tests/data
seeds_of() {
  case "$1" in
    fuzz_language_file) echo "$data/fuzz/language workspace-template/LANGUAGE" ;;
    fuzz_project_readers) echo "$data/project $data/compiler $data/editors" ;;
    fuzz_project_writers) echo "$data/project" ;;
    fuzz_compile)
      # Whole configurations: the three project files cut by a record separator.
      local dir=$out/seeds/fuzz_compile
      mkdir -p "$dir"
      { cat "$data/project/ParGen_sample.xml"; printf '\036'; cat "$data/editors/var_in.xml"; printf '\036'
        cat "$data/project/Routing_sample.xml"; } >"$dir/sample"
      { cat "$data/project/ParGen_sample.xml"; printf '\036\036'; cat "$data/editors/routing_in.xml"; } >"$dir/routing_only"
      echo "$dir $data/compiler" ;;
    fuzz_boot_replies) echo "$data/fuzz/boot_replies" ;;
    fuzz_command_line) echo "$data/fuzz/command_line" ;;
    fuzz_http_reply) echo "$data/fuzz/http_reply" ;;
    fuzz_table_csv) echo "$data/fuzz/table_csv" ;;
    fuzz_image_decoder) echo "$data/fuzz/image_decoder" ;;
    fuzz_station_records) echo "$data/station" ;;
    fuzz_rtu_framer) echo "$data/fuzz/rtu_framer" ;;
    *) echo "" ;;
  esac
}

run_one() {
  local target=$1
  mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/logs"
  # shellcheck disable=SC2046
  nice -n 19 "$out/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$out/findings/$target/" "$out/corpus/$target" $(seeds_of "$target") \
    >"$out/logs/$target.log" 2>&1 || true
  local runs findings slow
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$target.log" | grep -o '[0-9]*$' || echo "?")
  # Slow units are kept apart: on a loaded machine they mostly say more about the load.
  findings=$(find "$out/findings/$target" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$out/findings/$target" -type f -name 'slow-unit-*' | wc -l)
  printf '%-24s %12s executions  %s findings  %s slow units\n' "$target" "$runs" "$findings" "$slow"
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ $running -ge 2 ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
if find "$out/findings" -type f ! -name 'slow-unit-*' | grep -q .; then
  echo "Findings under $out/findings/: turn each into a test with its input as a fixture."
  exit 1
fi
