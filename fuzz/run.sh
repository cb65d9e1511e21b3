#!/usr/bin/env bash
# Runs the fuzz targets for SECONDS each on a scratch copy of their seed
# corpora, so the committed corpora never grow, with the kept regression
# inputs read as well. Without JOBS the targets run one after another; with
# JOBS they run side by side in libFuzzer's fork mode, the jobs shared out
# by each target's share. The targets, their longest inputs and shares come
# from BUILD_DIR/fuzz/targets, which fuzz/CMakeLists.txt writes.
#
# Prints per target the executions, the time taken and the crash files,
# and the executions of all targets together. Each run keeps its logs in
# BUILD_DIR/fuzz-runs/<run>/<target>.log and its crash files in
# BUILD_DIR/fuzz-runs/<run>/<target>/. Exits non-zero when any target
# crashed or did not run.
#
# FUZZ_ART names a folder of art files that seeds the targets marked `art`.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS [JOBS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
list=$build/fuzz/targets
[ -f "$list" ] || { echo "fuzz/run.sh: no $list; build with -DQRB_FUZZ=ON first" >&2; exit 2; }
art=${FUZZ_ART:-}
if [ -n "$art" ] && [ ! -d "$art" ]; then
  echo "fuzz/run.sh: FUZZ_ART=$art is not a folder" >&2
  exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
kept=$build/fuzz-runs/$(date +%Y%m%d-%H%M%S)

# name max_len share art, one line a target
mapfile -t targets < "$list"

# Jobs for each target in the order of the list: each its share of JOBS,
# rounded down but at least one, and what rounding left over to the targets
# with the largest shares.
share_jobs() {
  printf '%s\n' "${targets[@]}" | awk -v jobs="$1" '
    { name[NR] = $1; share[NR] = $3; total += $3 }
    END {
      for (i = 1; i <= NR; i++) { n[i] = int(jobs * share[i] / total); if (n[i] < 1) n[i] = 1; given += n[i] }
      while (given < jobs) {
        best = 1
        for (i = 2; i <= NR; i++) if (share[i] / n[i] > share[best] / n[best]) best = i
        n[best]++; given++
      }
      for (i = 1; i <= NR; i++) print n[i]
    }'
}

# Starts one target; its log is $kept/<target>.log.
start_target() {
  local target=$1 max_len=$2 takes_art=$3 fork=$4
  local corpus=$scratch/$target crashes=$kept/$target
  mkdir -p "$corpus" "$crashes"
  cp -R "$here/corpus/$target/." "$corpus/"
  local flags=(-max_total_time="$seconds" -max_len="$max_len" -timeout=25 -print_final_stats=1
               -artifact_prefix="$crashes/")
  [ -f "$here/$target.dict" ] && flags+=(-dict="$here/$target.dict")
  # In fork mode a crash, a hang or running out of memory is kept and the
  # other jobs go on.
  [ "$fork" -gt 0 ] && flags+=(-fork="$fork" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local seeds=("$corpus" "$here/regressions/$target")
  [ "$takes_art" = art ] && [ -n "$art" ] && seeds+=("$art")
  # Fork mode's own files go to the scratch folder too.
  TMPDIR=$scratch "$build/fuzz/$target" "${flags[@]}" "${seeds[@]}" >"$kept/$target.log" 2>&1 &
}

# Prints "executions seconds" from a target's log: the final statistics of
# a plain run, the last merged count of a fork run with the time it was
# printed at.
executions_of() {
  local log=$1 start=$2 end=$3 runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ -n "$runs" ]; then
    echo "$runs $((end - start))"
    return
  fi
  sed -n 's/^#\([0-9]*\): cov: .* time: \([0-9]*\)s .*/\1 \2/p' "$log" | tail -n 1 | grep . || echo "0 $((end - start))"
}

# Prints a target's line and, when it failed, why (read again from the
# first file kept, since a fork run's log does not hold its jobs' output)
# and what was kept; returns non-zero then.
report() {
  local target=$1 status=$2 runs=$3 took=$4 jobs_used=$5 log=$kept/$1.log found first
  found=$(find "$kept/$target" -type f | wc -l)
  printf '%-12s %12s executions in %5ss%s, %s crash file(s)\n' "$target" "$runs" "$took" \
    "${jobs_used:+ on $jobs_used job(s)}" "$found"
  if [ "$found" -eq 0 ] && [ "$status" -eq 0 ] && [ "$runs" -gt 0 ]; then return 0; fi
  echo "  stopped with status $status:"
  first=$(find "$kept/$target" -type f | sort | head -n 1)
  [ -n "$first" ] && "$build/fuzz/$target" -runs=1 "$first" >"$scratch/$target.again" 2>&1
  cat "$scratch/$target.again" "$log" 2>/dev/null | grep -E '(broken:|ERROR:|SUMMARY:|runtime error:)' |
    awk '!seen[$0]++' | head -n 10 | sed 's/^/    /' || tail -n 20 "$log" | sed 's/^/    /'
  echo "  kept in $kept/$target/:"
  find "$kept/$target" -type f -printf '    %f\n' | sort | head -n 5
  [ "$found" -gt 5 ] && echo "    and $((found - 5)) more"
  return 1
}

failed=0
total=0
if [ -z "$jobs" ]; then
  for line in "${targets[@]}"; do
    read -r target max_len _ takes_art <<<"$line"
    start=$SECONDS
    start_target "$target" "$max_len" "$takes_art" 0
    status=0
    wait $! || status=$?
    read -r runs took < <(executions_of "$kept/$target.log" "$start" "$SECONDS")
    report "$target" "$status" "$runs" "$took" "" || failed=1
    total=$((total + runs))
  done
else
  mapfile -t shares < <(share_jobs "$jobs")
  pids=()
  start=$SECONDS
  for i in "${!targets[@]}"; do
    read -r target max_len _ takes_art <<<"${targets[$i]}"
    start_target "$target" "$max_len" "$takes_art" "${shares[$i]}"
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    read -r target _ <<<"${targets[$i]}"
    status=0
    wait "${pids[$i]}" || status=$?
    read -r runs took < <(executions_of "$kept/$target.log" "$start" "$SECONDS")
    report "$target" "$status" "$runs" "$took" "${shares[$i]}" || failed=1
    total=$((total + runs))
  done
fi
printf '%-12s %12s executions\n' "all targets" "$total"
# An empty crash folder is just noise.
find "$kept" -mindepth 1 -type d -empty -delete
echo "logs$([ "$failed" -eq 0 ] || echo " and crash files") are under $kept"
exit "$failed"
