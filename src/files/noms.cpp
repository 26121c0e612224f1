/*
 * Reduces an outside name to one plain file or folder name: replace characters, trim the ends,
 * then check what is left.
 */
#include "files/noms.h"

namespace talven::files {
namespace {

bool permis(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

// Tabs and line breaks are already "_" when trimming starts, so only spaces are removed.
bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string assainirNom(std::string_view nom, std::string_view defaut) {
  std::string sortie;
  sortie.reserve(nom.size());
  for (std::size_t i = 0; i < nom.size(); ++i) {
    auto c = static_cast<unsigned char>(nom[i]);
    if (permis(c)) {
      sortie.push_back(static_cast<char>(c));
      continue;
    }
    // One "_" per character, not per byte: skip the continuation bytes of a UTF-8 sequence.
    sortie.push_back('_');
    // "é" is C3 A9 and gives one "_"; a stray continuation byte gets its own.
    if (c >= 0xC0) {
      while (i + 1 < nom.size() && (static_cast<unsigned char>(nom[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  // Blanks go before dots: " .note.txt. " becomes ".note.txt.", then "note.txt".
  std::size_t debut = 0, fin = sortie.size();
  while (debut < fin && blanc(sortie[debut])) ++debut;
  while (fin > debut && blanc(sortie[fin - 1])) --fin;
  while (debut < fin && sortie[debut] == '.') ++debut;
  while (fin > debut && sortie[fin - 1] == '.') --fin;
  sortie = sortie.substr(debut, fin - debut);
  // An inner "..", as in "a..b", discards the whole name.
  if (sortie.empty() || sortie.find("..") != std::string::npos) return std::string(defaut);
  return sortie;
}

}  // namespace talven::files
