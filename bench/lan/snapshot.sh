#!/usr/bin/env bash
# Snapshot publication (CPU time, peak memory) at 1k, 10k and 50k records of ~500 bytes,
# and the longest lock wait a snapshot GET causes. Goals: 25 MB in <= 150 ms; lock <= 1 ms.
set -euo pipefail
source "$(dirname "$0")/commun.sh"
construire lan_bench_snapshot
for n in 1000 10000 50000; do
  "$build/lan_bench_snapshot" "$n"
done | tee "$racine/bench/out/lan_snapshot.txt"
