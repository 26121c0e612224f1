/*
 * Saves whole files from Base64 text under a base folder and checks the path returned, the bytes
 * written and the error messages. Each test works in its own temporary folder and passes an opener
 * that records what it is asked to open, so no program is started. The cases cover cleaned names,
 * replacement, a failing opener and failures at decoding, folder creation and writing.
 */
#include "files/fichiers.h"

#include "aide.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::Environnement;
using talven::essais::lireFichier;
using talven::files::DemandeEnregistrement;
using talven::files::enregistrerFichierLocal;

// Recording opener: leave `erreur` empty for launches that succeed, or set it to make them fail.
// The function returned by ouvreur() holds `this`, so the object must outlive it.
struct Ouvertures {
  std::vector<std::string> cibles;
  std::optional<std::string> erreur;
  talven::files::Ouvreur ouvreur() {
    return [this](const std::string& cible) {
      cibles.push_back(cible);
      return erreur;
    };
  }
};

// The rows share one folder and run in order: the last two replace the a.csv written by the
// second. In "../../etc" a ".." remains after the outer dots are trimmed, so the folder falls back
// to TALVEN, while "../passwd" keeps "_passwd".
TEST(EnregistrerFichierLocal, EcritSousLeDossierAssainiEtRemplaceLeMemeNom) {
  DossierTemporaire tmp;
  Ouvertures ouvertures;
  struct Cas {
    const char* dossier;
    const char* nom;
    const char* base64;
    std::filesystem::path attendu;
    const char* contenu;
  };
  const Cas cas[] = {
      {"TALVEN Atelier Mobile Pro", "fiche.pdf", "JVBERi0=", "TALVEN Atelier Mobile Pro/fiche.pdf", "%PDF-"},
      {"", "a.csv", "QQ==", "TALVEN/a.csv", "A"},
      {"../../etc", "../passwd", "QUI=", "TALVEN/_passwd", "AB"},
      {"TALVEN", "", "", "TALVEN/document-talven.pdf", ""},
      // same name again: only the second content remains
      {"TALVEN", "a.csv", "QUJD", "TALVEN/a.csv", "ABC"},
      {"TALVEN", "a.csv", "WFla", "TALVEN/a.csv", "XYZ"},
  };
  for (const auto& c : cas) {
    auto r = enregistrerFichierLocal({c.dossier, c.nom, c.base64, false}, tmp.chemin(), ouvertures.ouvreur());
    ASSERT_TRUE(r.ok) << c.dossier << " / " << c.nom << " : " << r.erreur;
    // make_preferred turns the "/" of the table into the platform's own separator, as in the
    // returned path.
    EXPECT_EQ(*r.valeur, (tmp.chemin() / c.attendu).make_preferred().string()) << c.dossier << " / " << c.nom;
    EXPECT_EQ(lireFichier(tmp.chemin() / c.attendu), c.contenu) << c.dossier << " / " << c.nom;
  }
  EXPECT_TRUE(ouvertures.cibles.empty());
  // Nothing but the saved files: no temporary file left behind.
  std::size_t fichiers = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.chemin())) fichiers += e.is_regular_file();
  // Six saves, but three of them share a.csv, which leaves four files.
  EXPECT_EQ(fichiers, 4u);
}

// The opener's failure is not reported: the save still succeeds and returns its path.
TEST(EnregistrerFichierLocal, OuvreApresSansDependreDuLecteur) {
  DossierTemporaire tmp;
  Ouvertures ouvertures;
  ouvertures.erreur = "No such file or directory";
  auto r = enregistrerFichierLocal({"TALVEN", "f.pdf", "QUJD", true}, tmp.chemin(), ouvertures.ouvreur());
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(ouvertures.cibles, std::vector<std::string>{(tmp.chemin() / "TALVEN" / "f.pdf").string()});
}

TEST(EnregistrerFichierLocal, EchecsAvecLeursMessages) {
  DossierTemporaire tmp;
  Ouvertures ouvertures;
  // Two obstacles: a plain file used as the base folder makes folder creation fail, and a folder
  // bearing the final name makes the write fail.
  talven::essais::ecrireFichier(tmp.chemin() / "fichier", "x");
  std::filesystem::create_directories(tmp.chemin() / "TALVEN" / "occupe.pdf");
  struct Cas {
    std::filesystem::path base;
    DemandeEnregistrement demande;
    std::string debutErreur;
  };
  const Cas cas[] = {
      {tmp.chemin(), {"TALVEN", "f.pdf", "QU\nJD", true}, "Caractère base64 invalide"},
      {tmp.chemin() / "fichier", {"TALVEN", "f.pdf", "QUJD", true}, "Création dossier impossible : "},
      {tmp.chemin(), {"TALVEN", "occupe.pdf", "QUJD", true}, "Écriture fichier impossible : "},
  };
  for (const auto& c : cas) {
    auto r = enregistrerFichierLocal(c.demande, c.base, ouvertures.ouvreur());
    EXPECT_FALSE(r.ok) << c.demande.nomFichier;
    // Compares only the beginning, since the system's own text follows the prefix.
    EXPECT_EQ(r.erreur.rfind(c.debutErreur, 0), 0u) << c.demande.nomFichier << " : " << r.erreur;
  }
  EXPECT_EQ(
      talven::files::enregistrerFichierLocal({"T", "f", "QU\nJD", false}, tmp.chemin(), ouvertures.ouvreur()).erreur,
      "Caractère base64 invalide");
  // The text is decoded before any folder is made. The unused name "T" is needed to see it, as
  // TALVEN was already created above.
  EXPECT_FALSE(std::filesystem::exists(tmp.chemin() / "T"));
  EXPECT_TRUE(ouvertures.cibles.empty());
}

}  // namespace
