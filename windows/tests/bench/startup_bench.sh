#!/usr/bin/env bash
# Start-up of the Windows program under wine: `ravinelo.exe --version` of the
# package beside a program that prints one line, built the same way (the
# floor), each run as a whole process, with a wine server that is running
# already (warm) and with none (cold: each run starts its own). Prints the
# median and the 99th percentile of each, in milliseconds.
#   startup_bench.sh BUILD_DIR [WARM_RUNS [COLD_RUNS]]
set -euo pipefail
build=$(cd "$1" && pwd)
warm_runs=${2:-200}
cold_runs=${3:-40}
program=$(ls -d "$build"/ravinelo-*-windows-x64)/ravinelo.exe
floor=$build/windows_startup_hello.exe
export WINEPREFIX=$build/startup-prefix
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
wine64=/usr/lib/wine/wine64
[[ -f "$WINEPREFIX/system.reg" ]] || wineboot -i >/dev/null 2>&1
wineserver -w

# One run of a program, in milliseconds; a run that fails ends the benchmark.
run_ms() {
  local start end
  start=$(date +%s%N)
  "$wine64" "$1" --version >/dev/null 2>&1 </dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
# Median and 99th percentile (nearest rank) of microseconds, as milliseconds.
figures() {
  sort -n | awk '{ v[NR] = $1 } END {
    p99 = int(NR * 0.99 + 0.999); if (p99 < 1) p99 = 1
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %7.1f ms   p99 %7.1f ms   (%d runs)\n", m / 1000, v[p99] / 1000, NR }'
}
stop_server() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }

trap stop_server EXIT
stop_server
wineserver -p
"$wine64" "$floor" >/dev/null 2>&1  # the prefix's services started
for name in floor program; do
  exe=${!name}
  printf 'warm  %-13s ' "$(basename "$exe")"
  for _ in $(seq "$warm_runs"); do run_ms "$exe"; done | figures
done
for name in floor program; do
  exe=${!name}
  printf 'cold  %-13s ' "$(basename "$exe")"
  for _ in $(seq "$cold_runs"); do stop_server; run_ms "$exe"; done | figures
done
