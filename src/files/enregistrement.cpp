#include "files/base64.h"
#include "files/fichiers.h"
#include "files/noms.h"
#include "platform/systeme.h"

#include <system_error>

namespace talven::files {
namespace {

// The page gets UTF-8 whatever the system's own encoding of names (on Windows, string()
// would give the ANSI code page and lose a user name such as "Zoé").
std::string texteChemin(const std::filesystem::path& chemin) {
  auto u8 = chemin.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace

bridge::Resultat enregistrerFichierLocal(const DemandeEnregistrement& demande, const std::filesystem::path& base,
                                         const Ouvreur& ouvrir) {
  auto dossier = assainirNom(demande.dossierApp, kDossierParDefaut);
  auto nom = assainirNom(demande.nomFichier, kFichierParDefaut);
  auto octets = decoderBase64(demande.contenuBase64);
  if (!octets) return bridge::Resultat::echec(kErreurBase64);

  auto cible = base / dossier;
  std::error_code ec;
  std::filesystem::create_directories(cible, ec);
  if (ec) return bridge::Resultat::echec("Création dossier impossible : " + ec.message());

  auto fichier = cible / nom;
  if (auto erreur = platform::ecrireFichierAtomique(fichier, *octets)) {
    return bridge::Resultat::echec("Écriture fichier impossible : " + *erreur);
  }
  // The viewer's start-up is not our concern: the file is saved either way.
  if (demande.ouvrirApres) (void)ouvrir(texteChemin(fichier));
  return bridge::Resultat::succes(texteChemin(fichier));
}

}  // namespace talven::files
