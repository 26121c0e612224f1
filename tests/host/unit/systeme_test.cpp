/*
 * Writes a file by way of a temporary one and a rename, and checks that success replaces the
 * content and failure leaves the folder as it was.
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
  // The length is given because the content holds a NUL, which must not cut the write short at
  // "sec".
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(cible, std::string("sec\0ond", 7)), std::nullopt);
  EXPECT_EQ(talven::essais::lireFichier(cible), std::string("sec\0ond", 7));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.chemin()), {}), 1);
}

TEST(EcrireFichierAtomique, EchecAuRenommageNeLaisseRienDeNouveau) {
  DossierTemporaire tmp;
  // A folder in the way: the rename fails after the bytes were written.
  auto cible = tmp.chemin() / "occupe";
  std::filesystem::create_directories(cible);
  ecrireFichier(cible / "dedans", "ancien");
  auto erreur = talven::platform::ecrireFichierAtomique(cible, "nouveau");
  ASSERT_TRUE(erreur.has_value());
  EXPECT_FALSE(erreur->empty());
  EXPECT_EQ(talven::essais::lireFichier(cible / "dedans"), "ancien");
  // The one entry is the folder in the way; a second would be a leftover temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.chemin()), {}), 1);
}

}  // namespace
