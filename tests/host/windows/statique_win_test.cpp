// The static pages' folder rule against Windows path forms: a drive letter, a UNC share,
// a device path or a backslash must never reach a file outside the folder.
#include "lan/statique.h"

#include "aide.h"

#include <gtest/gtest.h>

namespace talven::lan {
namespace {

namespace fs = std::filesystem;

TEST(StatiqueWindows, LecteursEtPartagesRefuses) {
  essais::DossierTemporaire tmp;
  fs::create_directories(tmp.chemin() / "dist" / "sous");
  essais::ecrireFichier(tmp.chemin() / "dist" / "secours.css", "body{}");
  essais::ecrireFichier(tmp.chemin() / "dist" / "sous" / "image.png", "png");
  essais::ecrireFichier(tmp.chemin() / "secret.txt", "secret");
  SourcesStatiques sources;
  sources.dossierSecours = tmp.chemin() / "dist";

  // The secret's own absolute path, in both separator styles, without its drive too.
  auto secret = (tmp.chemin() / "secret.txt").string();
  auto secretBarres = secret;
  for (auto& c : secretBarres)
    if (c == '\\') c = '/';
  auto sansLecteur = secret.substr(2);  // "\Users\...\secret.txt"
  auto lecteur = secret.substr(0, 2);   // "C:"

  struct Cas {
    std::string chemin;
    int statut;
  };
  const Cas cas[] = {
      // inside the folder: served
      {"/secours.css", 200},
      {"/sous/image.png", 200},
      {"/sous\\image.png", 200},
      // drive letters: absolute, drive-relative, forward slashes
      {"/" + secret, 404},
      {"/" + secretBarres, 404},
      {"/" + lecteur + "secret.txt", 404},
      {"/" + lecteur + "../secret.txt", 404},
      {"/C:/Windows/win.ini", 404},
      {"/c:\\windows\\win.ini", 404},
      // root of the current drive
      {"/\\" + sansLecteur.substr(1), 404},
      {sansLecteur, 404},
      // UNC shares and device paths, with either separator
      {"/\\\\localhost\\" + lecteur.substr(0, 1) + "$" + sansLecteur, 404},
      {"//localhost/" + lecteur.substr(0, 1) + "$" + secretBarres.substr(2), 404},
      {"/\\\\?\\" + secret, 404},
      {"/\\\\.\\" + secret, 404},
      {"/\\\\.\\pipe\\talven.css", 404},
      // parent steps written with backslashes
      {"/..\\secret.txt", 404},
      {"/sous\\..\\..\\secret.txt", 404},
      // reserved device names are no files
      {"/NUL.css", 404},
      {"/sous/CON.png", 404},
  };
  for (const auto& c : cas) {
    auto reponse = servirStatique(sources, c.chemin);
    EXPECT_EQ(reponse.statut, c.statut) << c.chemin;
    if (c.statut != 200) EXPECT_EQ(reponse.corps, "Not Found") << c.chemin;
  }
}

}  // namespace
}  // namespace talven::lan
