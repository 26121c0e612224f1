// The journal's anchor: the chain's length and head digest kept in a small file
// of the host's own, outside the web view's store, so that a store emptied,
// rolled back or swapped for another is noticed instead of greeted as new.
#pragma once

#include "bridge/bridge.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace talven::files {

inline constexpr const char* kFichierAncre = "ancre_journal.json";
inline constexpr const char* kErreurAncreIllisible = "Ancre du journal illisible";
inline constexpr const char* kErreurAncreInvalide = "Ancre du journal refusée : valeurs invalides";

struct AncreJournal {
  std::string base;        // the store's own random identifier
  std::uint64_t longueur;  // entries in the chain when anchored
  std::string hash;        // hash_courant of the entry at position longueur - 1
  std::string horodatage;  // that entry's horodatage
};

using HorlogeMur = std::function<std::chrono::system_clock::time_point()>;

// Success carries the stored anchor as JSON text (with `ancre_le`, the time it was
// written), or an empty text when there is none; an unreadable or malformed file is
// a failure naming why, and is left as it is.
bridge::Resultat lireAncreJournal(const std::filesystem::path& dossier);

// Replaces the anchor atomically (old or new, never torn); success carries what was stored.
bridge::Resultat ecrireAncreJournal(const AncreJournal& ancre, const std::filesystem::path& dossier,
                                    const HorlogeMur& horloge = &std::chrono::system_clock::now);

// lire_ancre_journal and ancrer_journal, on the file under `dossier`.
void enregistrerCommandesAncre(bridge::Dispatcher& dispatcher, std::filesystem::path dossier);

}  // namespace talven::files
