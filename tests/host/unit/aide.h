// Test helpers: a temporary folder and environment variables restored on exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace talven::essais {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "talven-unit-XXXXXX").string();
    chemin_ = mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

// Sets (or, with nothing, unsets) variables for the life of the object.
class Environnement {
 public:
  Environnement(std::map<std::string, std::optional<std::string>> valeurs) {
    for (const auto& [nom, valeur] : valeurs) {
      const char* avant = std::getenv(nom.c_str());
      anciennes_[nom] = avant ? std::optional<std::string>(avant) : std::nullopt;
      poser(nom, valeur);
    }
  }
  ~Environnement() {
    for (const auto& [nom, valeur] : anciennes_) poser(nom, valeur);
  }
  Environnement(const Environnement&) = delete;
  Environnement& operator=(const Environnement&) = delete;

 private:
  static void poser(const std::string& nom, const std::optional<std::string>& valeur) {
    if (valeur) {
      setenv(nom.c_str(), valeur->c_str(), 1);
    } else {
      unsetenv(nom.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> anciennes_;
};

inline std::string lireFichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

inline void ecrireFichier(const std::filesystem::path& chemin, const std::string& contenu) {
  std::ofstream(chemin, std::ios::binary) << contenu;
}

}  // namespace talven::essais
