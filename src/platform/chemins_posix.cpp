#include "platform/chemins.h"

#include <cstdlib>
#include <string>

namespace talven::platform {
namespace {

std::optional<std::string> variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (valeur == nullptr || *valeur == '\0') return std::nullopt;
  return std::string(valeur);
}

}  // namespace

std::optional<std::filesystem::path> dossierDonneesLocales() {
  if (auto local = variable("LOCALAPPDATA")) return std::filesystem::path(*local);
  if (auto xdg = variable("XDG_DATA_HOME")) return std::filesystem::path(*xdg);
  if (auto home = variable("HOME")) return std::filesystem::path(*home) / ".local" / "share";
  return std::nullopt;
}

}  // namespace talven::platform
