#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds, starting from its
# seed corpus in tests/fuzz/seeds/<target>/.
set -euo pipefail
build=$1
seconds=${2:-10}
top=$(cd "$(dirname "$0")/.." && pwd)
# The targets work on files in a scratch directory under $TMPDIR, and each
# save is flushed to disk: a memory file system keeps that from dominating.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
# One thread for the colour reduction library the picture tools link.
export OMP_NUM_THREADS=1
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
