#!/usr/bin/env bash
# Runs every benchmark of the build; each prints its figures as ratios against its baseline.
# ./run bench builds first. A benchmark that misses its budget exits non-zero; the others still run.
set -uo pipefail
cd "$(dirname "$0")/.."

benches=(
  build/bench/net/bench_net
  build/bench/refservice_bench
  build/bench/refservice_history_bench
  build/bench/refservice_store_bench
  build/bench/gui/gui_bench
  build/bench/history/history_bench
  build/bench/lists/lists_bench
)

# The service's figures depend on the cores it has; CI machines have two, so on a larger machine they are also
# taken with the service on two of its cores and its HTTP clients on the others, as players are not on the server.
pinned=(
  build/bench/refservice_bench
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
if [ "$(nproc)" -gt 2 ]; then
  for bench in "${pinned[@]}"; do
    echo "== ${bench#build/bench/} with the service on 2 cores, its clients on the others"
    [ -x "$bench" ] && { "$bench" --server-cores 2 || failed=1; }
  done
fi
exit $failed
