#!/usr/bin/env bash
# Idle flood and byte-at-a-time headers at full size (2,000 idle connections), printing how
# long a normal client waited. Goal: answered within 1 s.
set -euo pipefail
source "$(dirname "$0")/commun.sh"
construire lan_load_tests
TALVEN_CHARGE_CONNEXIONS="${CONNEXIONS:-2000}" "$build/lan_load_tests" --gtest_filter='*Flood*:*OctetParOctet*' \
  | grep -E '\[charge\]|OK|FAILED' | tee "$racine/bench/out/lan_charge.txt"
