// Test helpers: a private per-user data folder, restored afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace talven::lan::test {

class VariableTemporaire {
 public:
  VariableTemporaire(const char* nom, std::optional<std::string> valeur) : nom_(nom) {
    if (const char* ancienne = std::getenv(nom)) ancienne_ = ancienne;
    if (valeur) ::setenv(nom, valeur->c_str(), 1);
    else ::unsetenv(nom);
  }
  ~VariableTemporaire() {
    if (ancienne_) ::setenv(nom_.c_str(), ancienne_->c_str(), 1);
    else ::unsetenv(nom_.c_str());
  }

 private:
  std::string nom_;
  std::optional<std::string> ancienne_;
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

}  // namespace talven::lan::test
