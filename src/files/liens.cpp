/*
 * Decides which outside addresses may be opened and passes accepted ones to the desktop's handler;
 * also supplies the device source, with a fixed text when the machine has no identifier to give.
 */
#include "files/fichiers.h"
#include "platform/systeme.h"

namespace talven::files {

bool adresseExterneAutorisee(std::string_view url) {
  // `<=` also refuses the bare prefix. The prefix's final slash is compared too, so a longer host
  // name starting with the same letters does not match.
  if (url.size() <= kAdresseWhatsApp.size() || url.substr(0, kAdresseWhatsApp.size()) != kAdresseWhatsApp) {
    return false;
  }
  // Percent-encoded addresses are plain printable ASCII; anything else is not ours.
  for (char c : url) {
    auto octet = static_cast<unsigned char>(c);
    if (octet <= 0x20 || octet >= 0x7F) return false;
  }
  return true;
}

bridge::Resultat ouvrirUrlExterne(std::string_view url, const Ouvreur& ouvrir) {
  if (!adresseExterneAutorisee(url)) {
    return bridge::Resultat::echec("Adresse externe refusée : seuls les liens WhatsApp (" +
                                   std::string(kAdresseWhatsApp) + "…) peuvent être ouverts.");
  }
  if (auto erreur = ouvrir(std::string(url)))
    return bridge::Resultat::echec("Ouverture externe impossible : " + *erreur);
  return bridge::Resultat::rien();
}

std::string lireSourceAppareil() {
  auto identifiant = platform::lireIdentifiantMachine();
  return identifiant ? *identifiant : std::string(kSourceParDefaut);
}

}  // namespace talven::files
