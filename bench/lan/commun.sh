# Sourced by the LAN bench scripts: the build folder and an on-demand build of one target.
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$racine/build-bench}"
construire() {
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$racine" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target "$1" >/dev/null
  mkdir -p "$racine/bench/out"
}
