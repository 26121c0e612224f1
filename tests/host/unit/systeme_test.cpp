/*
 * Checks two platform services: replacing a file in one step, and deciding what may be handed to
 * the default application. A write returns an empty optional on success and an error text on
 * failure. Both write tests count the folder's entries afterwards, so a leftover temporary file
 * would show.
 */
#include "platform/systeme.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::ecrireFichier;

TEST(EcrireFichierAtomique, RemplaceSansLaisserDeFichierTemporaire) {
  DossierTemporaire tmp;
  auto cible = tmp.chemin() / "etat.json";
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(cible, "premier"), std::nullopt);
  // The explicit length keeps the zero byte and what follows; built from the bare literal, the
  // string would stop after "sec".
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(cible, std::string("sec\0ond", 7)), std::nullopt);
  EXPECT_EQ(talven::essais::lireFichier(cible), std::string("sec\0ond", 7));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.chemin()), {}), 1);
}

TEST(EcrireFichierAtomique, EchecAuRenommageNeLaisseRienDeNouveau) {
  DossierTemporaire tmp;
  // A folder in the way: the rename fails after the bytes were written.
  auto cible = tmp.chemin() / "occupe";
  // The folder is given a file so the test can also prove that its content survives the failed
  // write.
  std::filesystem::create_directories(cible);
  ecrireFichier(cible / "dedans", "ancien");
  auto erreur = talven::platform::ecrireFichierAtomique(cible, "nouveau");
  ASSERT_TRUE(erreur.has_value());
  EXPECT_FALSE(erreur->empty());
  EXPECT_EQ(talven::essais::lireFichier(cible / "dedans"), "ancien");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.chemin()), {}), 1);
}

}  // namespace

namespace {

// Only the document types the product writes, and secure addresses, reach the default handler.
TEST(CibleOuvrable, SeulsLesDocumentsDuProduitEtLesAdressesSures) {
  // Only the last extension counts, whatever its case: export.CSV passes, fiche.pdf.exe does not.
  // A dot in a folder name is no extension, with either separator.
  struct Cas {
    const char* cible;
    bool ouvrable;
  } cas[] = {
      {"/home/u/Documents/TALVEN/fiche.pdf", true},
      {"C:\\Users\\u\\Documents\\TALVEN\\export.CSV", true},
      {"/d/atl-sauvegarde-1.talven.json", true},
      {"/d/notes.txt", true},
      {"/d/qr.png", true},
      {"https://wa.me/221770000000?text=x", true},
      {"C:\\Users\\u\\Documents\\TALVEN\\lancer.bat", false},
      {"C:\\d\\programme.exe", false},
      {"C:\\d\\script.js", false},
      {"C:\\d\\raccourci.lnk", false},
      {"/d/fiche.pdf.exe", false},
      {"/d/sans-extension", false},
      {"/d.pdf/fichier", false},
      {"C:\\d.pdf\\fichier", false},
      {"http://exemple.test/a.pdf", true},
      {"file:///d/a.sh", false},
  };
  for (const auto& c : cas) EXPECT_EQ(talven::platform::cibleOuvrable(c.cible), c.ouvrable) << c.cible;
  // Opening applies the same rule itself. Trying it only with a refused type means the test never
  // launches a program.
  EXPECT_EQ(talven::platform::ouvrirAvecApplicationParDefaut("/d/lancer.bat"),
            talven::platform::kErreurTypeNonOuvrable);
}

}  // namespace
