// Names that come from outside (the page, a snapshot) and become file or folder names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace talven::files {

// Keeps ASCII letters, digits, blank, "_", "-" and "."; every other character
// (a whole UTF-8 sequence counts as one) becomes "_". Then trims blanks,
// strips leading and trailing dots, and falls back to `defaut` when the result
// is empty or still holds "..". The result never contains a path separator.
std::string assainirNom(std::string_view nom, std::string_view defaut);

// Where a saved file goes: <base>/<sanitised folder>/<sanitised name>, the folder
// created with its parents. On failure `erreur` holds the French message.
struct CibleEnregistrement {
  std::filesystem::path chemin;
  std::string erreur;
};
CibleEnregistrement preparerCible(std::string_view dossierApp, std::string_view nomFichier,
                                  const std::filesystem::path& base);

// A path as the page reads it: UTF-8 whatever the system's own encoding of names (on
// Windows, string() would give the ANSI code page and lose a user name such as "Zoé").
std::string texteChemin(const std::filesystem::path& chemin);

}  // namespace talven::files
