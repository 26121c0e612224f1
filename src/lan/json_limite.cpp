/*
 * Scans JSON text once, without parsing it, and reports an error as soon as brackets nest too
 * deep.
 */
#include "lan/json_limite.h"

namespace talven::lan {

std::optional<std::string> verifierProfondeur(std::string_view texte, std::size_t maximum) {
  std::size_t profondeur = 0;
  bool dansChaine = false, echappe = false;
  for (char c : texte) {
    if (dansChaine) {
      // An escaped quote does not close the string, whose brackets do not count.
      if (echappe) echappe = false;
      else if (c == '\\') echappe = true;
      else if (c == '"') dansChaine = false;
      continue;
    }
    if (c == '"') dansChaine = true;
    else if (c == '[' || c == '{') {
      // With a maximum of 2, "[[1]]" passes and "[[[" fails.
      if (++profondeur > maximum) return "imbrication de plus de " + std::to_string(maximum) + " niveaux.";
    } else if ((c == ']' || c == '}') && profondeur > 0) --profondeur;
  }
  return std::nullopt;
}

}  // namespace talven::lan
