/*
 * Chooses per-user folders from environment variables, with the desktop's user-dirs.dirs file as
 * an extra source for documents. Each public function tries its sources in order and returns the
 * first that gives a path. Nothing here creates the folders.
 */
#include "platform/chemins.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace talven::platform {
namespace {

// An empty variable counts as unset, so the callers move on to their next source instead of
// building a path from nothing.
std::optional<std::string> variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (valeur == nullptr || *valeur == '\0') return std::nullopt;
  return std::string(valeur);
}

std::optional<std::filesystem::path> dossierDonneesXdg() {
  if (auto xdg = variable("XDG_DATA_HOME")) return std::filesystem::path(*xdg);
  if (auto home = variable("HOME")) return std::filesystem::path(*home) / ".local" / "share";
  return std::nullopt;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/Documents" or an absolute path),
// else $HOME/Documents when that folder exists.
std::optional<std::filesystem::path> dossierDocumentsXdg() {
  auto home = variable("HOME");
  std::filesystem::path config;
  // A configuration folder can be known without HOME; then only absolute entries of the file can
  // be used.
  if (auto xdg = variable("XDG_CONFIG_HOME")) {
    config = *xdg;
  } else if (home) {
    config = std::filesystem::path(*home) / ".config";
  }
  if (!config.empty()) {
    std::ifstream fichier(config / "user-dirs.dirs");
    std::string ligne;
    const std::string cle = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(fichier, ligne)) {
      // The key ends with the opening quote and is 19 characters long. A line holding just those
      // 19 also ends with a quote, so the size test rejects it before the length computed below
      // could wrap around.
      if (ligne.rfind(cle, 0) != 0 || ligne.size() < cle.size() + 1 || ligne.back() != '"') continue;
      std::string valeur = ligne.substr(cle.size(), ligne.size() - cle.size() - 1);
      if (valeur.rfind("$HOME", 0) == 0) {
        if (!home) continue;
        // The 5 characters of $HOME are replaced: with HOME=/home/ana, "$HOME/Textes" becomes
        // /home/ana/Textes.
        valeur = *home + valeur.substr(5);
      }
      // An entry equal to the home folder means "no documents folder".
      if (!valeur.empty() && valeur.front() == '/' && (!home || std::filesystem::path(valeur) != *home)) {
        return std::filesystem::path(valeur);
      }
    }
  }
  if (home) {
    std::error_code ec;
    auto documents = std::filesystem::path(*home) / "Documents";
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    if (std::filesystem::is_directory(documents, ec)) return documents;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> dossierDonneesLocales() {
  if (auto local = variable("LOCALAPPDATA")) return std::filesystem::path(*local);
  return dossierDonneesXdg();
}

std::filesystem::path dossierBaseEnregistrement() {
  if (auto profil = variable("USERPROFILE")) return std::filesystem::path(*profil) / "Documents";
  if (auto local = variable("LOCALAPPDATA")) return std::filesystem::path(*local);
  if (auto documents = dossierDocumentsXdg()) return *documents;
  if (auto donnees = dossierDonneesXdg()) return *donnees;
  return dossierTemporaire();
}

std::filesystem::path dossierTemporaire() {
  if (auto tmp = variable("TMPDIR")) return std::filesystem::path(*tmp);
  return "/tmp";
}

}  // namespace talven::platform
