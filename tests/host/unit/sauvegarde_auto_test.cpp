/*
 * Checks automatic backups on real temporary folders: which file names are accepted, how the
 * chosen folder is remembered, and how old backups are rotated out. A backup starts in
 * SauvegardesAuto, which checks the name and the folder, then hands back an id from the
 * EnregistrementsProgressifs object it was given. Content is added and the file finished or
 * abandoned through that second object with the same id. The folder picker is a callback, so no
 * dialog is needed.
 */
#include "files/base64.h"
#include "files/sauvegarde_auto.h"

#include "aide.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::ecrireFichier;
using talven::essais::lireFichier;
using talven::files::EnregistrementsProgressifs;
using talven::files::SauvegardesAuto;

// File names only, in a set, because directory iteration has no defined order.
std::set<std::string> noms(const std::filesystem::path& dossier) {
  std::set<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(dossier)) n.insert(e.path().filename().string());
  return n;
}

TEST(SauvegardeAuto, SeulLeMotifDesSauvegardesAutomatiquesEstAccepte) {
  struct Cas {
    const char* nom;
    bool accepte;
  } cas[] = {
      {"atl-sauvegarde-auto-1798761600123.talven.json", true},
      {"atl-sauvegarde-auto-0.talven.json", true},
      {"atl-sauvegarde-1798761600123.talven.json", false},  // a manual backup
      {"atl-sauvegarde-auto-.talven.json", false},
      {"atl-sauvegarde-auto-12a.talven.json", false},
      {"atl-sauvegarde-auto-12.talven.json.bak", false},
      {"atl-sauvegarde-auto-../../12.talven.json", false},
      {"atl-sauvegarde-auto-12/x.talven.json", false},
      {"atl-sauvegarde-auto-12345678901234567.talven.json", false},
      {"ATL-SAUVEGARDE-AUTO-12.TALVEN.JSON", false},
  };
  // The name must match whole and in lower case, with digits alone between prefix and suffix,
  // which also keeps path separators out. Length counts too: 13 digits pass, 17 do not.
  for (const auto& c : cas) EXPECT_EQ(talven::files::instantSauvegardeAuto(c.nom).has_value(), c.accepte) << c.nom;
}

TEST(SauvegardeAuto, LeDossierChoisiEstRetenuParLHote) {
  DossierTemporaire tmp;
  // The test does not create the "local" folder, so storing the choice has to make it.
  SauvegardesAuto s(tmp.chemin() / "local" / "sauvegarde_auto.json", tmp.chemin() / "Documents" / "TALVEN");
  auto avant = nlohmann::json::parse(*s.decrire().valeur);
  EXPECT_EQ(avant["dossier"], (tmp.chemin() / "Documents" / "TALVEN").string());
  EXPECT_EQ(avant["choisi"], false);
  // Cancelled: nothing changes.
  auto annule = s.choisir([](const std::filesystem::path&) { return std::nullopt; });
  // Cancelling is a success with an empty text, which sets it apart from an error.
  ASSERT_TRUE(annule.ok);
  EXPECT_EQ(*annule.valeur, "");
  EXPECT_EQ(nlohmann::json::parse(*s.decrire().valeur)["choisi"], false);
  std::filesystem::path ouvertSur;
  auto cle = tmp.chemin() / "cle USB";
  std::filesystem::create_directories(cle);
  // The picker receives the folder in force, here still the default one, as its starting point.
  auto choisi = s.choisir([&](const std::filesystem::path& initial) {
    ouvertSur = initial;
    return std::optional<std::filesystem::path>(cle);
  });
  ASSERT_TRUE(choisi.ok) << choisi.erreur;
  EXPECT_EQ(ouvertSur, tmp.chemin() / "Documents" / "TALVEN");
  // Another object on the same file (the next start) knows it.
  SauvegardesAuto apres(tmp.chemin() / "local" / "sauvegarde_auto.json", tmp.chemin() / "Documents" / "TALVEN");
  auto d = nlohmann::json::parse(*apres.decrire().valeur);
  EXPECT_EQ(d["dossier"], cle.string());
  EXPECT_EQ(d["choisi"], true);
}

TEST(SauvegardeAuto, EcritDansLeDossierPuisLaRotationNeGardeQueLesNPlusRecentes) {
  DossierTemporaire tmp;
  auto dossier = tmp.chemin() / "sauvegardes";
  std::filesystem::create_directories(dossier);
  SauvegardesAuto s(tmp.chemin() / "reglage.json", tmp.chemin() / "defaut");
  ASSERT_TRUE(
      s.choisir([&](const std::filesystem::path&) { return std::optional<std::filesystem::path>(dossier); }).ok);
  EnregistrementsProgressifs progressifs;
  // An ASSERT inside this lambda leaves only the lambda, not the whole test, and requires it to
  // return void.
  auto ecrire = [&](const std::string& nom) {
    auto id = s.commencer(nom, progressifs);
    ASSERT_TRUE(id.ok) << nom << " : " << id.erreur;
    ASSERT_TRUE(progressifs.ajouter(*id.valeur, "e30=").ok);
    auto fin = progressifs.terminer(*id.valeur, false, [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(fin.ok) << fin.erreur;
    EXPECT_EQ(*fin.valeur, (dossier / nom).string());
  };
  // Written out of time order: rotation goes by the time in the name.
  for (const char* nom : {"atl-sauvegarde-auto-300.talven.json", "atl-sauvegarde-auto-100.talven.json",
                          "atl-sauvegarde-auto-500.talven.json", "atl-sauvegarde-auto-200.talven.json",
                          "atl-sauvegarde-auto-400.talven.json"})
    ecrire(nom);
  // What rotation must never touch.
  ecrireFichier(dossier / "atl-sauvegarde-50.talven.json", "manuelle");
  ecrireFichier(dossier / "atl-sauvegarde-auto-60.talven.json.bak", "copie");
  ecrireFichier(dossier / "notes.txt", "notes");
  // A folder, and below it a link, bear valid backup names with the oldest times, 10 and 20. They
  // would be the first to go if rotation looked at names alone.
  std::filesystem::create_directory(dossier / "atl-sauvegarde-auto-10.talven.json");
  std::error_code ecLien;  // a link needs a privilege on Windows: without one, that row is left out
  std::filesystem::create_symlink(dossier / "notes.txt", dossier / "atl-sauvegarde-auto-20.talven.json", ecLien);

  // Five regular files match: 100, 200, 300, 400 and 500. Keeping three removes 100 and 200, hence
  // the count of 2; the folder and the link neither count nor go.
  auto r = s.tourner(3);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(nlohmann::json::parse(*r.valeur)["supprimes"], 2);
  std::set<std::string> restants{"atl-sauvegarde-auto-300.talven.json",    "atl-sauvegarde-auto-400.talven.json",
                                 "atl-sauvegarde-auto-500.talven.json",    "atl-sauvegarde-50.talven.json",
                                 "atl-sauvegarde-auto-60.talven.json.bak", "notes.txt",
                                 "atl-sauvegarde-auto-10.talven.json"};
  if (!ecLien) restants.insert("atl-sauvegarde-auto-20.talven.json");
  EXPECT_EQ(noms(dossier), restants);
  // The link's target must be intact as well as the link itself.
  EXPECT_EQ(lireFichier(dossier / "notes.txt"), "notes");
  EXPECT_EQ(lireFichier(dossier / "atl-sauvegarde-50.talven.json"), "manuelle");
  // Keeping zero would mean deleting every backup, so it is refused.
  EXPECT_FALSE(s.tourner(0).ok);
  // The page's name is the only thing it gives: any other is refused before a file exists.
  EXPECT_FALSE(s.commencer("../atl-sauvegarde-auto-1.talven.json", progressifs).ok);
  EXPECT_FALSE(s.commencer("atl-sauvegarde-1.talven.json", progressifs).ok);
}

TEST(SauvegardeAuto, DossierRetireEntreDeuxSauvegardesNestPasRecree) {
  DossierTemporaire tmp;
  auto cle = tmp.chemin() / "media" / "CLE";
  std::filesystem::create_directories(cle);
  SauvegardesAuto s(tmp.chemin() / "reglage.json", tmp.chemin() / "defaut");
  ASSERT_TRUE(s.choisir([&](const std::filesystem::path&) { return std::optional<std::filesystem::path>(cle); }).ok);
  // Stands for a USB stick pulled out after it was chosen.
  std::filesystem::remove_all(cle);
  EnregistrementsProgressifs progressifs;
  auto r = s.commencer("atl-sauvegarde-auto-1.talven.json", progressifs);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, "Dossier de sauvegarde introuvable : " + cle.string());
  // Recreating the path would put backups on the disk that held the mount point, while the user
  // believes they are on the stick.
  EXPECT_FALSE(std::filesystem::exists(cle));
  // Rotation reports the missing folder as a failure too, rather than as nothing to delete.
  EXPECT_FALSE(s.tourner(3).ok);
  // The default folder, though, is made on first use.
  SauvegardesAuto parDefaut(tmp.chemin() / "autre.json", tmp.chemin() / "Documents" / "TALVEN");
  auto id = parDefaut.commencer("atl-sauvegarde-auto-1.talven.json", progressifs);
  ASSERT_TRUE(id.ok) << id.erreur;
  // The start left a recording open; abandoning it ends it without producing a backup.
  EXPECT_TRUE(progressifs.abandonner(*id.valeur).ok);
}

}  // namespace
