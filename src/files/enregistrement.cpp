/*
 * Saves a file that arrives whole: decode, prepare the target folder, write atomically, then open
 * it if asked. The piecewise save uses the same target preparation and path conversion, so both
 * follow the same naming rules.
 */
#include "files/base64.h"
#include "files/fichiers.h"
#include "files/noms.h"
#include "platform/systeme.h"

#include <system_error>

namespace talven::files {

std::string texteChemin(const std::filesystem::path& chemin) {
  // In C++20 this is a string of char8_t, which does not convert to std::string, hence the copy
  // below.
  auto u8 = chemin.u8string();
  return std::string(u8.begin(), u8.end());
}

CibleEnregistrement preparerCible(std::string_view dossierApp, std::string_view nomFichier,
                                  const std::filesystem::path& base) {
  // Cleaned before joining, since an absolute right-hand path would replace `base`; "../x" becomes
  // "_x".
  auto dossier = base / assainirNom(dossierApp, kDossierParDefaut);
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) return {{}, "Création dossier impossible : " + ec.message()};
  return {dossier / assainirNom(nomFichier, kFichierParDefaut), {}};
}

bridge::Resultat enregistrerFichierLocal(const DemandeEnregistrement& demande, const std::filesystem::path& base,
                                         const Ouvreur& ouvrir) {
  auto octets = decoderBase64(demande.contenuBase64);
  // Decoding comes first so that invalid text creates no folder.
  if (!octets) return bridge::Resultat::echec(kErreurBase64);
  auto cible = preparerCible(demande.dossierApp, demande.nomFichier, base);
  if (!cible.erreur.empty()) return bridge::Resultat::echec(cible.erreur);
  if (auto erreur = platform::ecrireFichierAtomique(cible.chemin, *octets)) {
    return bridge::Resultat::echec("Écriture fichier impossible : " + *erreur);
  }
  // The viewer's start-up is not our concern: the file is saved either way.
  if (demande.ouvrirApres) (void)ouvrir(texteChemin(cible.chemin));
  return bridge::Resultat::succes(texteChemin(cible.chemin));
}

}  // namespace talven::files
