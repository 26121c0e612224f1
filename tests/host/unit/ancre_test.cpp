/*
 * Checks that a journal anchor survives a write and a read, and that bad input is refused without
 * touching the disk. The tests call the write and read functions directly on a temporary folder,
 * then go through the dispatcher's two commands, which take the length as text. Results carry
 * either a value or an error, so a missing anchor, a valid one and a damaged one can be told
 * apart.
 */
#include "files/ancre.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::ecrireFichier;
using talven::files::AncreJournal;
using talven::files::ecrireAncreJournal;
using talven::files::lireAncreJournal;

// Sixty-four lower-case hex digits: the accepted digest shape, from which the refused digests
// below depart by length or case.
const std::string kHash(64, 'a');

// Passed as the clock, so the write date is predictable down to the millisecond.
std::chrono::system_clock::time_point instant() {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798761600123));  // 2027-01-01T00:00:00.123Z
}

TEST(AncreJournal, EcritPuisRelitAvecSaDate) {
  DossierTemporaire tmp;
  // Nothing is written yet: absence reads as success with an empty text, not as an error.
  auto absente = lireAncreJournal(tmp.chemin() / "TALVEN");
  ASSERT_TRUE(absente.ok) << absente.erreur;
  EXPECT_EQ(*absente.valeur, "");

  auto ecrite =
      ecrireAncreJournal({"0f1e-2d", 42, kHash, "2026-12-31T23:59:59.999Z"}, tmp.chemin() / "TALVEN", instant);
  ASSERT_TRUE(ecrite.ok) << ecrite.erreur;
  auto lue = lireAncreJournal(tmp.chemin() / "TALVEN");
  ASSERT_TRUE(lue.ok) << lue.erreur;
  auto json = nlohmann::json::parse(*lue.valeur);
  EXPECT_EQ(json["base"], "0f1e-2d");
  EXPECT_EQ(json["longueur"], 42);
  EXPECT_EQ(json["hash"], kHash);
  // The date comes from the injected clock, 124 ms after the time supplied with the anchor.
  EXPECT_EQ(json["ancre_le"], "2027-01-01T00:00:00.123Z");

  // A second anchor replaces the first whole; no temporary file is left beside it.
  ASSERT_TRUE(ecrireAncreJournal({"0f1e-2d", 43, std::string(64, 'b'), "x"}, tmp.chemin() / "TALVEN", instant).ok);
  EXPECT_EQ(nlohmann::json::parse(*lireAncreJournal(tmp.chemin() / "TALVEN").valeur)["longueur"], 43);
  std::size_t fichiers = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.chemin() / "TALVEN")) fichiers += e.is_regular_file();
  EXPECT_EQ(fichiers, 1u);
}

TEST(AncreJournal, RefuseLesValeursQuiNeSontPasUneAncre) {
  DossierTemporaire tmp;
  const AncreJournal cas[] = {
      {"", 1, kHash, "t"},                     // no store identifier
      {"../../etc", 1, kHash, "t"},            // not an identifier
      {"ab", 1, std::string(63, 'a'), "t"},    // short digest
      {"ab", 1, std::string(64, 'A'), "t"},    // upper-case digest
      {"ab", 0, kHash, "t"},                   // an empty chain has no head
      {"ab", 1, kHash, "2026 12 31"},          // blank in the time
      {"ab", 1, kHash, std::string(41, '1')},  // too long a time
  };
  for (const auto& c : cas) {
    auto r = ecrireAncreJournal(c, tmp.chemin(), instant);
    EXPECT_FALSE(r.ok) << c.base << " " << c.hash << " " << c.horodatage;
  }
  // One check after the loop covers every refusal, since a file left by any of them would still be
  // there.
  EXPECT_FALSE(std::filesystem::exists(tmp.chemin() / talven::files::kFichierAncre));
  // Length 0 is valid when the digest is empty too; the same length with kHash was refused above.
  EXPECT_TRUE(ecrireAncreJournal({"ab", 0, "", ""}, tmp.chemin(), instant).ok);
}

TEST(AncreJournal, FichierAbimeEstSignaleEtLaisseTelQuel) {
  DossierTemporaire tmp;
  const char* cas[] = {
      "",
      "{",
      "[]",
      R"({"base":"ab","longueur":-1,"hash":"","horodatage":"","ancre_le":"x"})",
      R"({"base":"ab","longueur":"3","hash":"","horodatage":"","ancre_le":"x"})",
      R"({"base":"ab","longueur":3,"hash":"zz","horodatage":"","ancre_le":"x"})",
      R"({"base":"ab","longueur":3,"hash":"","horodatage":""})",
  };
  for (const char* contenu : cas) {
    ecrireFichier(tmp.chemin() / talven::files::kFichierAncre, contenu);
    auto r = lireAncreJournal(tmp.chemin());
    EXPECT_FALSE(r.ok) << contenu;
    // Broken JSON and well-formed JSON of the wrong shape give the same message.
    EXPECT_EQ(r.erreur, "Ancre du journal illisible : contenu invalide") << contenu;
    EXPECT_EQ(talven::essais::lireFichier(tmp.chemin() / talven::files::kFichierAncre), contenu);
  }
}

TEST(AncreJournal, CommandesRefusentUneLongueurQuiNestPasUnNombre) {
  DossierTemporaire tmp;
  talven::bridge::Dispatcher d;
  talven::files::enregistrerCommandesAncre(d, tmp.chemin());
  // The last value fits in 64 bits, so its refusal comes from a stricter limit than integer
  // overflow.
  for (const char* longueur : {"", "-1", "1e3", "12a", "9999999999999999"}) {
    auto r = d.invoquerSync("ancrer_journal",
                            {{"base", "ab"}, {"longueur", longueur}, {"hash", kHash}, {"horodatage", "t"}});
    EXPECT_FALSE(r.ok) << longueur;
  }
  auto r = d.invoquerSync("ancrer_journal", {{"base", "ab"}, {"longueur", "7"}, {"hash", kHash}, {"horodatage", "t"}});
  ASSERT_TRUE(r.ok) << r.erreur;
  auto lue = d.invoquerSync("lire_ancre_journal", nlohmann::json::object());
  ASSERT_TRUE(lue.ok) << lue.erreur;
  // Sent as the text "7", the length is stored as a JSON number.
  EXPECT_EQ(nlohmann::json::parse(*lue.valeur)["longueur"], 7);
}

}  // namespace
