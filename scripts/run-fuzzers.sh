#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds, starting from its
# seed corpus in tests/fuzz/seeds/<target>/.
set -euo pipefail
build=$1
seconds=${2:-10}
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/tests/*_fuzz; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds="$top/tests/fuzz/seeds/$name"
  args=("$corpus")
  [[ -d "$seeds" ]] && args+=("$seeds")
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "${args[@]}" >"$corpus.log" 2>&1; then
    echo "FAILED: $name"; tail -n 40 "$corpus.log"; status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done
exit $status
