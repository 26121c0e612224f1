#include "platform/systeme.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::ecrireFichier;

TEST(LireIdentifiantMachine, PremierFichierLisibleEtNonVide) {
  DossierTemporaire tmp;
  auto vide = tmp.chemin() / "vide";
  auto blancs = tmp.chemin() / "blancs";
  auto bon = tmp.chemin() / "bon";
  auto autre = tmp.chemin() / "autre";
  ecrireFichier(vide, "");
  ecrireFichier(blancs, "  \n\t\n");
  ecrireFichier(bon, "  3d1219c7c4c5404aaa1f6d2a48adfda4 \r\n");
  ecrireFichier(autre, "ffff\n");
  struct Cas {
    const char* titre;
    std::vector<std::filesystem::path> fichiers;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {"premier fichier", {bon, autre}, "3d1219c7c4c5404aaa1f6d2a48adfda4"},
      {"fichier absent puis second", {tmp.chemin() / "absent", autre}, "ffff"},
      {"fichiers vides ignorés", {vide, blancs, autre}, "ffff"},
      {"rien de lisible", {tmp.chemin() / "absent", vide}, std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(talven::platform::lireIdentifiantMachine(c.fichiers), c.attendu) << c.titre;
}

TEST(EcrireFichierAtomique, RemplaceSansLaisserDeFichierTemporaire) {
  DossierTemporaire tmp;
  auto cible = tmp.chemin() / "etat.json";
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(cible, "premier"), std::nullopt);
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
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.chemin()), {}), 1);
}

}  // namespace
