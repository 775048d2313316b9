#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang-14, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, in build/fuzz) and runs each of them.
#   scripts/fuzz.sh [SECONDS] [--seed N] [--keep] [TARGET...]
# SECONDS    how long each target runs (default 60)
# --seed N   the fuzzer's random seed (default: a new one each run)
# --keep     merge what the run found into the kept corpus, tests/fuzz/corpus/
# TARGET     level, board_text, script, play, save (default: all of them)
# A crash, a run over 5 s, memory over 2 GB or a broken check of the target is
# a finding: the input goes to build/fuzz/findings/ and the script exits 1.
# MATCH3_JOBS sets the build jobs and how many targets run at once (default: the
# number of cores, at most 4); MATCH3_FUZZ_OUT the folder of the run's seeds,
# corpus, logs and findings (default build/fuzz/out), so that two runs can go
# side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60 seed=0 keep=0 targets=()
all=(level board_text script play save)
while (($#)); do
  case "$1" in
    --help|-h) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --seed) seed="${2:?--seed needs a number}"; shift ;;
    --keep) keep=1 ;;
    [0-9]*) seconds="$1" ;;
    *) [[ " ${all[*]} " == *" $1 "* ]] || { echo "fuzz.sh: unknown target or option \"$1\" (see --help)" >&2; exit 2; }
       targets+=("$1") ;;
  esac
  shift
done
((${#targets[@]})) || targets=("${all[@]}")
cores=$(nproc)
jobs="${MATCH3_JOBS:-$((cores < 4 ? cores : 4))}"

scripts/bootstrap.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
bin=build/fuzz/tests/fuzz
out="${MATCH3_FUZZ_OUT:-build/fuzz/out}"
rm -rf "$out/seeds" "$out/run"
mkdir -p "$out/findings" "$out/logs" "$out/run"
"$bin/fuzz-seeds" "$out/seeds" >/dev/null

run_one() {
  local t="$1" dict=() work="$out/run/$1"
  mkdir -p "$work" "tests/fuzz/corpus/$t"
  case "$t" in level|play) dict=(-dict=tests/fuzz/level.dict) ;; *) dict=(-dict="tests/fuzz/$t.dict") ;; esac
  # The run adds to its own folder; the kept corpus and the seeds are only read.
  "$bin/fuzz_$t" -seed="$seed" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$out/findings/$t-" "$work" "tests/fuzz/corpus/$t" "$out/seeds/$t" \
    >"$out/logs/$t.log" 2>&1
}

echo "fuzz: ${targets[*]} for ${seconds} s each, $jobs at a time (logs in $out/logs)"
pids=() failed=()
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_one "$t" & pids+=("$!:$t")
done
for p in "${pids[@]}"; do
  wait "${p%%:*}" || failed+=("${p#*:}")
done

printf '%-11s %10s %8s %8s %8s  %s\n' target runs cov ft corpus result
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  result=ok
  [[ " ${failed[*]} " == *" $t "* ]] && result="FAILED: $(grep -m1 -E '^(fuzz:|==[0-9]+==ERROR|SUMMARY)' "$log" || echo see "$log")"
  printf '%-11s %10s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done

if ((keep)); then
  for t in "${targets[@]}"; do
    kept="tests/fuzz/corpus/$t" merged="$out/run/$t-merged" small="$out/run/$t-small"
    rm -rf "$merged" "$small" && cp -r "$out/seeds/$t" "$merged" && mkdir -p "$small"
    # Only inputs of up to 8 KB are kept, so that the corpus stays small in
    # the repository (the seeds, whole levels, are written anew for each run).
    find "$kept" "$out/run/$t" -type f -size -8193c -exec cp -n -t "$small" {} +
    # The smallest inputs that reach what the seeds do not.
    "$bin/fuzz_$t" -merge=1 -timeout=5 -rss_limit_mb=2048 "$merged" "$small" >"$out/logs/$t-merge.log" 2>&1
    for seedFile in "$out/seeds/$t"/*; do rm -f "$merged/$(basename "$seedFile")"; done
    rm -rf "$kept" && mv "$merged" "$kept"
    echo "fuzz: kept $(ls "$kept" | wc -l) inputs ($(cat "$kept"/* 2>/dev/null | wc -c) bytes) in $kept"
  done
fi
((${#failed[@]} == 0))
