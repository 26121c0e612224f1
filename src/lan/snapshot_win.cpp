// Snapshot text → prepared snapshot for the Windows build. Debian ships simdjson for Linux
// only, so this build reads snapshots with the DOM parser alone: the same result as the
// fast path of snapshot_rapide.cpp, slower for snapshots of tens of megabytes.
#include "lan/etat.h"
#include "lan/json_limite.h"

namespace talven::lan {

std::variant<SnapshotPrepare, std::string> analyserSnapshot(std::string_view snapshotJson) {
  if (auto erreur = verifierProfondeur(snapshotJson)) return *erreur;
  try {
    return preparerSnapshot(json::parse(snapshotJson));
  } catch (const json::exception& e) {
    return std::string(e.what());
  }
}

}  // namespace talven::lan
