#!/usr/bin/env bash
# Runs each fuzz target for SECONDS on a scratch copy of its seed corpus, so
# the committed corpus never grows, with the kept regression inputs read as
# well. Prints per target the executions, the time taken and the crash files,
# which are kept under BUILD_DIR/fuzz-crashes/<run>/<target>/. Exits non-zero
# when any target crashed or did not run.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
kept=$build/fuzz-crashes/$(date +%Y%m%d-%H%M%S)

# The longest input each target is given: an art file can be long, a burst
# of key bytes or a directory listing much less so.
max_len_of() {
  case $1 in
    fuzz_viewer) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

# Runs one target; prints "executions seconds crashes status".
run_target() {
  local target=$1 corpus=$scratch/$1 crashes=$kept/$1 log=$scratch/$1.log
  mkdir -p "$corpus" "$crashes"
  cp -R "$here/corpus/$target/." "$corpus/"
  local start=$SECONDS status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" \
    -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus" "$here/regressions/$target" >"$log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  local found
  found=$(find "$crashes" -type f | wc -l)
  if [ "$found" -gt 0 ] || [ "$status" -ne 0 ]; then
    grep -E '^(broken:|==[0-9]+==ERROR|SUMMARY)' "$log" >"$scratch/$target.why" ||
      tail -n 20 "$log" >"$scratch/$target.why"
  fi
  echo "${runs:-0} $took $found $status"
}

failed=0
for target in fuzz_viewer fuzz_keys fuzz_names; do
  read -r runs took found status < <(run_target "$target")
  printf '%-12s %10s executions in %4ss, %s crash file(s)\n' "$target" "$runs" "$took" "$found"
  if [ "$found" -gt 0 ] || [ "$status" -ne 0 ]; then
    echo "  stopped with status $status:"
    sed 's/^/    /' "$scratch/$target.why"
    find "$kept/$target" -type f -printf '  kept %p\n'
    failed=1
  fi
done
# An empty folder for a clean run is just noise.
find "$kept" -type d -empty -delete 2>/dev/null || true
exit "$failed"
