#!/usr/bin/env bash
# Short bounded fuzz run of the request parser and router (clang, libFuzzer, ASan, UBSan).
# Skipped (exit 77) when clang++ is missing. Usage: fuzz_court.sh <build folder> [runs]
set -euo pipefail
ici="$(cd "$(dirname "$0")" && pwd)"
dossier="${1:?dossier de construction}"
essais="${2:-20000}"
if ! command -v clang++ >/dev/null; then
  echo "clang++ absent : fuzzing court ignoré"
  exit 77
fi
cmake -S "$ici" -B "$dossier" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dossier" -j2 >/dev/null
# New inputs go to a scratch copy; the committed corpus stays as reviewed.
travail="$dossier/corpus-travail"
mkdir -p "$travail"
cp -n "$ici"/corpus/* "$travail"/ 2>/dev/null || true
"$dossier/requete_fuzz" -runs="$essais" -max_len=8192 -timeout=10 -rss_limit_mb=2048 "$travail" "$ici/corpus"
