#!/usr/bin/env bash
# Runs every benchmark of the build; each prints its figures as ratios against its baseline.
# ./run bench builds first. A benchmark that misses its budget exits non-zero; the others still run.
set -uo pipefail
cd "$(dirname "$0")/.."

benches=(
  build/bench/net/bench_net
  build/bench/refservice_bench
  build/bench/gui/gui_bench
  build/bench/history/history_bench
)

failed=0
for bench in "${benches[@]}"; do
  echo "== ${bench#build/bench/}"
  if [ ! -x "$bench" ]; then
    echo "missing: $bench (run ./run build)"
    failed=1
    continue
  fi
  "$bench" || failed=1
done
exit $failed
