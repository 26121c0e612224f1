// Where saved documents go on a Linux desktop: the Windows variables first, then XDG.
#include "platform/chemins.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::Environnement;

// The choice is a chain of fallbacks: USERPROFILE plus "Documents", then LOCALAPPDATA as it
// stands, then the desktop's documents folder, then HOME/.local/share, then TMPDIR. The first row
// sets both Windows variables to prove which one wins.
TEST(DossierBaseEnregistrement, SuitLesVariablesDEnvironnement) {
  DossierTemporaire tmp;
  auto maison = tmp.chemin() / "maison";
  // The third row needs this folder to exist: once it is removed further down, the same HOME gives
  // .local/share instead.
  std::filesystem::create_directories(maison / "Documents");
  struct Cas {
    const char* titre;
    std::optional<std::string> profil, local, xdgData;
    std::filesystem::path attendu;
  };
  const Cas cas[] = {
      {"USERPROFILE l'emporte", "/p", "/l", std::nullopt, "/p/Documents"},
      {"LOCALAPPDATA sans niveau Documents", std::nullopt, "/l", std::nullopt, "/l"},
      {"dossier Documents du bureau", std::nullopt, std::nullopt, std::nullopt, maison / "Documents"},
  };
  for (const auto& c : cas) {
    // XDG_CONFIG_HOME names a folder this test never creates, so no user-dirs.dirs of the machine
    // running the test can slip in a documents folder of its own.
    Environnement env({{"USERPROFILE", c.profil},
                       {"LOCALAPPDATA", c.local},
                       {"HOME", maison.string()},
                       {"XDG_CONFIG_HOME", (tmp.chemin() / "config").string()},
                       {"XDG_DATA_HOME", c.xdgData}});
    EXPECT_EQ(talven::platform::dossierBaseEnregistrement(), c.attendu) << c.titre;
  }
  // No documents folder at all: the data home, then the temporary folder.
  std::filesystem::remove(maison / "Documents");
  {
    Environnement env({{"USERPROFILE", std::nullopt},
                       {"LOCALAPPDATA", std::nullopt},
                       {"HOME", maison.string()},
                       {"XDG_CONFIG_HOME", (tmp.chemin() / "config").string()},
                       {"XDG_DATA_HOME", std::nullopt}});
    EXPECT_EQ(talven::platform::dossierBaseEnregistrement(), maison / ".local" / "share");
  }
  {
    // Without HOME neither Documents nor .local/share can be built, which leaves TMPDIR.
    Environnement env({{"USERPROFILE", std::nullopt},
                       {"LOCALAPPDATA", std::nullopt},
                       {"HOME", std::nullopt},
                       {"XDG_CONFIG_HOME", std::nullopt},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"TMPDIR", "/t"}});
    EXPECT_EQ(talven::platform::dossierBaseEnregistrement(), "/t");
  }
}

TEST(DossierBaseEnregistrement, LitLeDossierDocumentsDeUserDirs) {
  DossierTemporaire tmp;
  std::filesystem::create_directories(tmp.chemin() / "config");
  // A comment and another key come first, so the reader has to pick out XDG_DOCUMENTS_DIR, drop
  // the quotes, expand $HOME and keep the space in the name.
  talven::essais::ecrireFichier(tmp.chemin() / "config" / "user-dirs.dirs",
                                "# xdg\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
  Environnement env({{"USERPROFILE", std::nullopt},
                     {"LOCALAPPDATA", std::nullopt},
                     {"HOME", "/home/u"},
                     {"XDG_CONFIG_HOME", (tmp.chemin() / "config").string()}});
  EXPECT_EQ(talven::platform::dossierBaseEnregistrement(), "/home/u/Mes documents");
}

}  // namespace
