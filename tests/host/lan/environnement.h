// Test helpers: a private per-user data folder, restored afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "../unit/aide.h"

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>
#endif

namespace talven::lan::test {

class VariableTemporaire {
 public:
  VariableTemporaire(const char* nom, std::optional<std::string> valeur) : variable_({{nom, std::move(valeur)}}) {}

 private:
  essais::Environnement variable_;
};

// LOCALAPPDATA pointed at a fresh folder for the life of the object.
class DossierDonnees {
 public:
  DossierDonnees()
      : chemin_(std::filesystem::temp_directory_path() /
                ("talven-lan-" + std::to_string(::getpid()) + "-" + std::to_string(compteur()++))),
        variable_("LOCALAPPDATA", chemin_.string()) {
    std::filesystem::remove_all(chemin_);
    std::filesystem::create_directories(chemin_);
  }
  ~DossierDonnees() { std::filesystem::remove_all(chemin_); }
  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path fichierEtat(const std::string& dossier = "com.talven.app") const {
    return chemin_ / "TALVEN" / dossier / "wifi_state.json";
  }

 private:
  static int& compteur() {
    static int n = 0;
    return n;
  }
  std::filesystem::path chemin_;
  VariableTemporaire variable_;
};

// Read and written by its owner alone: mode 0600, or on Windows a DACL whose every entry
// allows the current user only. LocalSystem is tolerated: Wine rebuilds a file's DACL from
// its Unix mode and always lists it (real Windows keeps the single entry that was set).
inline bool reserveAuProprietaire(const std::filesystem::path& fichier) {
#ifdef _WIN32
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descripteur = nullptr;
  if (::GetNamedSecurityInfoW(fichier.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descripteur) != ERROR_SUCCESS)
    return false;
  std::unique_ptr<void, decltype(&::LocalFree)> garde(descripteur, &::LocalFree);
  if (dacl == nullptr || dacl->AceCount == 0) return false;  // no DACL at all grants everyone everything
  HANDLE jeton = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &jeton)) return false;
  DWORD taille = 0;
  ::GetTokenInformation(jeton, TokenUser, nullptr, 0, &taille);
  std::vector<unsigned char> utilisateur(taille);
  bool lu = taille > 0 && ::GetTokenInformation(jeton, TokenUser, utilisateur.data(), taille, &taille);
  ::CloseHandle(jeton);
  if (!lu) return false;
  PSID moi = reinterpret_cast<TOKEN_USER*>(utilisateur.data())->User.Sid;
  bool moiPresent = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entree = nullptr;
    if (!::GetAce(dacl, i, &entree)) return false;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entree);
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // a denial grants nothing
    PSID sid = &ace->SidStart;
    if (::EqualSid(sid, moi)) moiPresent = true;
    else if (!::IsWellKnownSid(sid, WinLocalSystemSid)) return false;
  }
  return moiPresent;
#else
  namespace fs = std::filesystem;
  return (fs::status(fichier).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
#endif
}

}  // namespace talven::lan::test
