// Automatic backups: the host writes them only into the folder the user picked in
// the host's own folder dialog (or the product's folder under Documents), which the
// host remembers itself. The page names no path: it sends a file name of the one
// pattern these backups use, and rotation removes only files of that pattern there.
#pragma once

#include "bridge/bridge.h"
#include "files/fichiers.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace talven::files {

inline constexpr const char* kFichierReglageSauvegardeAuto = "sauvegarde_auto.json";

// The system's folder dialog, opened on `initial`; nothing when the user cancels.
using ChoixDossier = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& initial)>;

// "atl-sauvegarde-auto-" + milliseconds + ".talven.json"; the milliseconds when it is one.
std::optional<std::uint64_t> instantSauvegardeAuto(std::string_view nomFichier);

class SauvegardesAuto {
 public:
  // `reglage`: the file where the chosen folder is remembered; `parDefaut`: the folder
  // used until the user picks one (made on first use).
  SauvegardesAuto(std::filesystem::path reglage, std::filesystem::path parDefaut);

  // {"dossier": path, "choisi": whether the user picked it}.
  bridge::Resultat decrire() const;
  // Opens the dialog; the chosen folder is remembered. An empty text when cancelled.
  bridge::Resultat choisir(const ChoixDossier& dialogue);
  // Starts the piecewise write of one backup into the folder; success carries the id
  // that ajouter_fichier_local and terminer_fichier_local take.
  bridge::Resultat commencer(std::string_view nomFichier, EnregistrementsProgressifs& progressifs);
  // Keeps the `garder` newest automatic backups of the folder, removing the oldest;
  // {"supprimes": n}. Nothing else in the folder is looked at twice.
  bridge::Resultat tourner(std::uint64_t garder);

 private:
  std::filesystem::path dossier(bool* choisi) const;

  std::filesystem::path reglage_;
  std::filesystem::path parDefaut_;
  mutable std::mutex verrou_;
};

// dossier_sauvegarde_auto, choisir_dossier_sauvegarde_auto, commencer_sauvegarde_auto,
// tourner_sauvegardes_auto.
void enregistrerCommandesSauvegardeAuto(bridge::Dispatcher& dispatcher, std::shared_ptr<SauvegardesAuto> sauvegardes,
                                        std::shared_ptr<EnregistrementsProgressifs> progressifs, ChoixDossier dialogue);

}  // namespace talven::files
