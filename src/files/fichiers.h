// The host's three small services: save a file, open a WhatsApp link, read the device source.
#pragma once

#include "bridge/bridge.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talven::files {

// Starts the desktop's handler for a path or an address; the system's error text on failure.
using Ouvreur = std::function<std::optional<std::string>(const std::string& cible)>;

inline constexpr const char* kDossierParDefaut = "TALVEN";
inline constexpr const char* kFichierParDefaut = "document-talven.pdf";
inline constexpr const char* kSourceParDefaut = "POSTE-LOCAL-FALLBACK";
inline constexpr std::string_view kAdresseWhatsApp = "https://wa.me/";

struct DemandeEnregistrement {
  std::string dossierApp;
  std::string nomFichier;
  std::string contenuBase64;
  bool ouvrirApres = false;
};

// Writes the decoded bytes to <base>/<dossier>/<fichier>, replacing a file of the
// same name without ever leaving a half-written one; success carries the full path.
bridge::Resultat enregistrerFichierLocal(const DemandeEnregistrement& demande, const std::filesystem::path& base,
                                         const Ouvreur& ouvrir);

// WhatsApp's secure click-to-chat address followed by at least one printable ASCII
// character and nothing else (no blank, no control character).
bool adresseExterneAutorisee(std::string_view url);

bridge::Resultat ouvrirUrlExterne(std::string_view url, const Ouvreur& ouvrir);

// The machine identifier, or "POSTE-LOCAL-FALLBACK"; never fails.
std::string lireSourceAppareil();

// Registers enregistrer_fichier_local, ouvrir_url_externe and lire_source_appareil.
void enregistrerCommandes(bridge::Dispatcher& dispatcher, Ouvreur ouvrir);

}  // namespace talven::files
