// Test helpers: a temporary folder and environment variables restored on exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#endif

namespace talven::essais {

// Owns one new folder and deletes it with its content on destruction. Copying is disabled because
// two owners would delete the same folder.
class DossierTemporaire {
 public:
  DossierTemporaire() {
#ifdef _WIN32
    // Shared by all objects of the process, and atomic so that threads get different numbers.
    static std::atomic<unsigned> compteur{0};
    for (;;) {
      chemin_ = std::filesystem::temp_directory_path() /
                ("talven-unit-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(compteur++));
      // False means the folder already exists, perhaps left by an earlier process with the same
      // id, so the next number is tried. Other failures throw.
      if (std::filesystem::create_directory(chemin_)) break;
    }
#else
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    std::string modele = (std::filesystem::temp_directory_path() / "talven-unit-XXXXXX").string();
    chemin_ = mkdtemp(modele.data());
#endif
  }
  ~DossierTemporaire() {
    // With an error code the removal does not throw for file system errors, which would end the
    // program from a destructor.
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
  // Each old value is read before the new one is set. A map holds a name once, so a saved value is
  // never one written by this object.
  Environnement(std::map<std::string, std::optional<std::string>> valeurs) {
    for (const auto& [nom, valeur] : valeurs) {
      anciennes_[nom] = lire(nom);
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
#ifdef _WIN32
    // UTF-8 in, through the wide API: the process environment and the C runtime's copy both change.
    auto large = [](const std::string& texte) {
      // UTF-16 never needs more units than UTF-8 has bytes, so this size is enough.
      std::wstring sortie(texte.size(), L'\0');
      int n = ::MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), sortie.data(),
                                    static_cast<int>(sortie.size()));
      sortie.resize(static_cast<std::size_t>(n > 0 ? n : 0));
      return sortie;
    };
    // For the C runtime an empty string removes the variable; the next call uses null for that.
    _wputenv_s(large(nom).c_str(), valeur ? large(*valeur).c_str() : L"");
    ::SetEnvironmentVariableW(large(nom).c_str(), valeur ? large(*valeur).c_str() : nullptr);
#else
    if (valeur) {
      setenv(nom.c_str(), valeur->c_str(), 1);
    } else {
      unsetenv(nom.c_str());
    }
#endif
  }
  static std::optional<std::string> lire(const std::string& nom) {
#ifdef _WIN32
    std::wstring nomLarge(nom.begin(), nom.end());  // variable names are ASCII
    std::wstring valeur(32767, L'\0');
    DWORD n = ::GetEnvironmentVariableW(nomLarge.c_str(), valeur.data(), static_cast<DWORD>(valeur.size()));
    // Zero covers a missing variable and an empty one; both are saved as nothing.
    if (n == 0) return std::nullopt;
    valeur.resize(n);
    // One UTF-16 unit takes at most three bytes in UTF-8.
    std::string sortie(valeur.size() * 3, '\0');
    int m = ::WideCharToMultiByte(CP_UTF8, 0, valeur.data(), static_cast<int>(valeur.size()), sortie.data(),
                                  static_cast<int>(sortie.size()), nullptr, nullptr);
    sortie.resize(static_cast<std::size_t>(m > 0 ? m : 0));
    return sortie;
#else
    const char* avant = std::getenv(nom.c_str());
    // Copied at once, because a later setenv may invalidate the pointer.
    return avant ? std::optional<std::string>(avant) : std::nullopt;
#endif
  }
  // Nothing means the variable was not set, so the destructor removes it.
  std::map<std::string, std::optional<std::string>> anciennes_;
};

// A file that cannot be opened reads as an empty string.
inline std::string lireFichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

inline void ecrireFichier(const std::filesystem::path& chemin, const std::string& contenu) {
  std::ofstream(chemin, std::ios::binary) << contenu;
}

}  // namespace talven::essais
