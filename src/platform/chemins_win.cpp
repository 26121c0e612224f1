#include "platform/chemins.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace talven::platform {
namespace {

// Read through the wide API: a user name such as "Zoé" survives whatever the ANSI code page.
std::optional<std::filesystem::path> variable(const wchar_t* nom) {
  std::wstring valeur(256, L'\0');
  for (;;) {
    DWORD n = ::GetEnvironmentVariableW(nom, valeur.data(), static_cast<DWORD>(valeur.size()));
    if (n == 0) return std::nullopt;  // unset, or set to nothing
    if (n < valeur.size()) {
      valeur.resize(n);
      return std::filesystem::path(valeur);
    }
    valeur.resize(n);
  }
}

std::optional<std::filesystem::path> dossierConnu(const KNOWNFOLDERID& id) {
  PWSTR chemin = nullptr;
  std::optional<std::filesystem::path> sortie;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &chemin)) && chemin != nullptr && *chemin != L'\0')
    sortie = std::filesystem::path(chemin);
  ::CoTaskMemFree(chemin);
  return sortie;
}

}  // namespace

// Windows always sets LOCALAPPDATA for a user; without it there is deliberately no state file.
std::optional<std::filesystem::path> dossierDonneesLocales() { return variable(L"LOCALAPPDATA"); }

std::filesystem::path dossierBaseEnregistrement() {
  if (auto profil = variable(L"USERPROFILE")) return *profil / L"Documents";
  if (auto local = variable(L"LOCALAPPDATA")) return *local;
  // The shell's Documents folder (it may have been moved, or synchronised elsewhere).
  if (auto documents = dossierConnu(FOLDERID_Documents)) return *documents;
  return dossierTemporaire();
}

std::filesystem::path dossierTemporaire() {
  wchar_t tampon[MAX_PATH + 2] = {};
  DWORD n = ::GetTempPathW(MAX_PATH + 1, tampon);
  if (n == 0 || n > MAX_PATH + 1) return L"C:\\Windows\\Temp";
  std::filesystem::path chemin(std::wstring(tampon, n));
  // The system gives it with a final separator; without it, it compares equal to the same folder named by hand.
  if (!chemin.has_filename() && chemin.has_relative_path()) chemin = chemin.parent_path();
  return chemin;
}

}  // namespace talven::platform
