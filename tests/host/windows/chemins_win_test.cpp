// Windows folders for user names outside ASCII: read through the wide API, kept as UTF-8.
#include "files/fichiers.h"
#include "lan/fichier_etat.h"
#include "platform/chemins.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using talven::essais::DossierTemporaire;
using talven::essais::Environnement;

// UTF-8 text of a path, as the page receives it.
std::string utf8(const fs::path& chemin) {
  // string() would convert to the native narrow encoding and could lose letters outside it.
  // u8string gives char8_t, copied here into plain chars.
  auto u8 = chemin.u8string();
  return {u8.begin(), u8.end()};
}
// The way back: char8_t tells fs::path that the bytes are UTF-8, where a plain std::string would
// be read in the native narrow encoding.
fs::path depuisUtf8(const std::string& texte) { return fs::path(std::u8string(texte.begin(), texte.end())); }

// Sets both variables for each row and checks the save folder and the state file's path together,
// since both are derived from them.
TEST(CheminsWindows, VariablesNonAsciiLuesSansPerte) {
  struct Cas {
    const char* titre;
    std::optional<std::string> profil, local;
    std::string base;                 // dossierBaseEnregistrement, UTF-8
    // Empty when LOCALAPPDATA is absent: the state file has no fallback to USERPROFILE, unlike the
    // save folder.
    std::optional<std::string> etat;  // cheminEtat("com.talven.app"), UTF-8
  };
  // The names go from a single accent to Chinese characters, which a Western code page cannot
  // hold, so a narrow read of the variables would damage them. The UNC row checks that the leading
  // double backslash survives.
  const Cas cas[] = {
      {"accent", "C:\\Users\\Zoé", "C:\\Users\\Zoé\\AppData\\Local", "C:\\Users\\Zoé\\Documents",
       "C:\\Users\\Zoé\\AppData\\Local\\TALVEN\\com.talven.app\\wifi_state.json"},
      {"blanc et trémas", "C:\\Users\\Jürgen Müller", std::nullopt, "C:\\Users\\Jürgen Müller\\Documents",
       std::nullopt},
      {"hors de la page de code", "D:\\Profils\\王芳", "D:\\Profils\\王芳\\Local", "D:\\Profils\\王芳\\Documents",
       "D:\\Profils\\王芳\\Local\\TALVEN\\com.talven.app\\wifi_state.json"},
      {"sans USERPROFILE : LOCALAPPDATA sans niveau Documents", std::nullopt, "C:\\Users\\Zoé\\AppData\\Local",
       "C:\\Users\\Zoé\\AppData\\Local", "C:\\Users\\Zoé\\AppData\\Local\\TALVEN\\com.talven.app\\wifi_state.json"},
      {"profil réseau UNC", "\\\\serveur\\profils\\Zoé", std::nullopt, "\\\\serveur\\profils\\Zoé\\Documents",
       std::nullopt},
  };
  for (const auto& c : cas) {
    Environnement env({{"USERPROFILE", c.profil}, {"LOCALAPPDATA", c.local}});
    EXPECT_EQ(utf8(talven::platform::dossierBaseEnregistrement()), c.base) << c.titre;
    auto etat = talven::lan::cheminEtat("com.talven.app");
    EXPECT_EQ(etat ? std::optional<std::string>(utf8(*etat)) : std::nullopt, c.etat) << c.titre;
  }
  // Neither variable: the shell's Documents folder, else the temporary folder.
  Environnement env({{"USERPROFILE", std::nullopt}, {"LOCALAPPDATA", std::nullopt}});
  // The folder depends on the machine running the test, so only its being absolute is checked.
  EXPECT_TRUE(talven::platform::dossierBaseEnregistrement().is_absolute());
  EXPECT_TRUE(fs::is_directory(talven::platform::dossierTemporaire()));
}

// Follows one profile folder, with an accent and a Chinese character in its name, through a real
// save and then through the state file.
TEST(CheminsWindows, EnregistrementEtFichierEtatSousUnDossierNonAscii) {
  DossierTemporaire tmp;
  auto profil = tmp.chemin() / depuisUtf8("Zoé 王");
  fs::create_directories(profil / "Documents");
  // Both variables point inside the temporary folder, which keeps the save and the state file out
  // of the real profile.
  Environnement env({{"USERPROFILE", utf8(profil)}, {"LOCALAPPDATA", utf8(profil / "AppData")}});

  std::vector<std::string> ouverts;
  auto r = talven::files::enregistrerFichierLocal({"TALVEN", "reçu.pdf", "JVBERi0=", true},
                                                  talven::platform::dossierBaseEnregistrement(),
                                                  [&](const std::string& cible) {
                                                    ouverts.push_back(cible);
                                                    return std::optional<std::string>();
                                                  });
  ASSERT_TRUE(r.ok) << r.erreur;
  // The page gets the path in UTF-8; the accented letter of the file name became "_".
  auto attendu = utf8(profil / "Documents" / "TALVEN" / "re_u.pdf");
  EXPECT_EQ(*r.valeur, attendu);
  // The opener receives the same UTF-8 text as the page.
  EXPECT_EQ(ouverts, std::vector<std::string>{attendu});
  // Turning the returned text back into a path must lead to the file itself; "JVBERi0=" decodes to
  // "%PDF-".
  EXPECT_EQ(talven::essais::lireFichier(depuisUtf8(*r.valeur)), "%PDF-");

  talven::lan::EtatLan etat;
  etat.revision = 9;
  talven::lan::enregistrerEtat(etat);
  // The test never created AppData, so saving the state has to make the missing folders.
  EXPECT_TRUE(fs::exists(profil / "AppData" / "TALVEN" / "com.talven.app" / "wifi_state.json"));
  talven::lan::EtatLan relu;
  talven::lan::chargerEtat(relu, 0);
  // `relu` is a separate object that was never given 9, so the value can only have come back
  // through the file.
  EXPECT_EQ(relu.revision, 9u);
}

}  // namespace
