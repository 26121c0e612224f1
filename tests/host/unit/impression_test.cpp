/*
 * Covers the paper size meant for the next print, from text to one-time use. A text such as
 * 80x143.5 is parsed into a width and a height in millimetres, a holder keeps that size for a
 * limited delay, and a bridge command joins the two by parsing its argument and filling the
 * holder. The tests share no state.
 */
#include "bridge/bridge.h"
#include "files/fichiers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using talven::files::lirePapier;
using talven::files::Papier;
using talven::files::PapierSuivant;

TEST(Papier, LectureDuTexteDeLaPage) {
  struct {
    const char* texte;
    double largeur;  // 0: refused
    double hauteur;
  } cas[] = {
      {"80x143.5", 80, 143.5},
      {"58x62", 58, 62},
      {"50x30", 50, 30},
      {"62.0x29.0", 62, 29},
      {"10x10", 10, 10},
      {"500x5000", 500, 5000},
      // Refused: out of range, malformed, or more than the page ever sends.
      {"9.9x100", 0, 0},
      {"80x5000.1", 0, 0},
      {"501x100", 0, 0},
      {"80", 0, 0},
      {"80x", 0, 0},
      {"x80", 0, 0},
      {"80X100", 0, 0},
      {"80x100x3", 0, 0},
      {"80.25x100", 0, 0},
      {"-80x100", 0, 0},
      {"80x1e3", 0, 0},
      {" 80x100", 0, 0},
      {"80x100 ", 0, 0},
      {"", 0, 0},
      {"80.x100", 0, 0},
      {"00080x100", 0, 0},
  };
  for (const auto& c : cas) {
    auto lu = lirePapier(c.texte);
    // Zero can stand for refusal because no accepted row uses it: 10x10 passes while 9.9x100 is
    // refused.
    if (c.largeur == 0) {
      EXPECT_FALSE(lu.has_value()) << c.texte;
    } else {
      // Must stop the test on failure, since the lines below dereference the optional.
      ASSERT_TRUE(lu.has_value()) << c.texte;
      EXPECT_DOUBLE_EQ(lu->largeurMm, c.largeur) << c.texte;
      EXPECT_DOUBLE_EQ(lu->hauteurMm, c.hauteur) << c.texte;
    }
  }
}

TEST(Papier, PrisUneFoisEtSeulementPeuApresLaDemande) {
  auto maintenant = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // The clock is captured by reference, so adding to the variable moves the holder's time without
  // sleeping.
  PapierSuivant suivant([&] { return maintenant; });
  EXPECT_FALSE(suivant.prendre().has_value());

  suivant.demander({80, 143.5});
  // Exactly kDelai later the size is still valid: the limit is inclusive.
  maintenant += PapierSuivant::kDelai;
  auto pris = suivant.prendre();
  ASSERT_TRUE(pris.has_value());
  EXPECT_DOUBLE_EQ(pris->hauteurMm, 143.5);
  // The next print is an A4 one again.
  EXPECT_FALSE(suivant.prendre().has_value());

  suivant.demander({58, 70});
  // One millisecond past the limit the size has expired, and a second take does not bring it back.
  maintenant += PapierSuivant::kDelai + std::chrono::milliseconds(1);
  EXPECT_FALSE(suivant.prendre().has_value());
  EXPECT_FALSE(suivant.prendre().has_value());
}

TEST(Papier, CommandeDuPont) {
  talven::bridge::Dispatcher dispatcher;
  // Shared with the command, so the test can read what the command stored.
  auto suivant = std::make_shared<PapierSuivant>();
  talven::files::enregistrerCommandeImpression(dispatcher, suivant);

  auto refus = dispatcher.invoquerSync("papier_impression_suivante", {{"papier", "A4"}});
  EXPECT_FALSE(refus.ok);
  EXPECT_EQ(refus.erreur, "Format de papier invalide : A4.");
  // A refused text leaves nothing pending.
  EXPECT_FALSE(suivant->prendre().has_value());

  auto sansArgument = dispatcher.invoquerSync("papier_impression_suivante", nlohmann::json::object());
  EXPECT_FALSE(sansArgument.ok);

  auto accepte = dispatcher.invoquerSync("papier_impression_suivante", {{"papier", "80x120.5"}});
  EXPECT_TRUE(accepte.ok);
  // Success carries no value; the effect shows only in the holder.
  EXPECT_FALSE(accepte.valeur.has_value());
  auto pris = suivant->prendre();
  ASSERT_TRUE(pris.has_value());
  EXPECT_DOUBLE_EQ(pris->largeurMm, 80);
  EXPECT_DOUBLE_EQ(pris->hauteurMm, 120.5);
}

}  // namespace
