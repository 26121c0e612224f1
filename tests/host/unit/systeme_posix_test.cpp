// The machine identifier read from the machine-id files.
#include "platform/systeme.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::ecrireFichier;

// The files are tried in order, and the first with something other than blanks gives the
// identifier, trimmed. When none does, the result is empty rather than an empty text.
TEST(LireIdentifiantMachine, PremierFichierLisibleEtNonVide) {
  DossierTemporaire tmp;
  auto vide = tmp.chemin() / "vide";
  auto blancs = tmp.chemin() / "blancs";
  auto bon = tmp.chemin() / "bon";
  auto autre = tmp.chemin() / "autre";
  ecrireFichier(vide, "");
  ecrireFichier(blancs, "  \n\t\n");
  // Blanks on both sides and a CRLF ending: only the identifier between them must come back.
  ecrireFichier(bon, "  3d1219c7c4c5404aaa1f6d2a48adfda4 \r\n");
  ecrireFichier(autre, "ffff\n");
  struct Cas {
    const char* titre;
    std::vector<std::filesystem::path> fichiers;
    std::optional<std::string> attendu;
  };
  // The third row needs two skips, an empty file and one of blanks only, before it reaches "ffff".
  const Cas cas[] = {
      {"premier fichier", {bon, autre}, "3d1219c7c4c5404aaa1f6d2a48adfda4"},
      {"fichier absent puis second", {tmp.chemin() / "absent", autre}, "ffff"},
      {"fichiers vides ignorés", {vide, blancs, autre}, "ffff"},
      {"rien de lisible", {tmp.chemin() / "absent", vide}, std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(talven::platform::lireIdentifiantMachine(c.fichiers), c.attendu) << c.titre;
}

}  // namespace
