// A full disk and a read-only folder, on small tmpfs mounts (root only; skipped otherwise).
#include "files/sauvegarde_auto.h"

#include "aide.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using talven::essais::DossierTemporaire;
using talven::files::EnregistrementsProgressifs;
using talven::files::SauvegardesAuto;

// Mounts a small tmpfs over an existing folder for the length of a scope. Declare it after the
// temporary folder: destruction runs in reverse order, so the unmount comes first.
class Montage {
 public:
  Montage(const std::filesystem::path& ou, const char* options) : ou_(ou) {
    // Without root the mount call is never attempted, and either failure leaves monte_ false so
    // that the caller can skip and the destructor does nothing.
    monte_ = ::geteuid() == 0 && ::mount("tmpfs", ou.c_str(), "tmpfs", 0, options) == 0;
  }
  ~Montage() {
    if (monte_) ::umount(ou_.c_str());
  }
  bool monte() const { return monte_; }
  // A remount changes the flags in place, so files written earlier stay there and can still be
  // read.
  void lectureSeule() { ::mount("tmpfs", ou_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"); }

 private:
  std::filesystem::path ou_;
  bool monte_ = false;
};

// Base64 text made only of 'A' decodes to zero bytes, 3 for every 4 characters. For n = 49152 that
// gives 65536 characters; n should be a multiple of 3, as the division rounds down.
std::string octetsBase64(std::size_t n) { return std::string(n / 3 * 4, 'A'); }

TEST(SauvegardeAutoPosix, DisquePleinNeLaisseAucunFichierEtGardeLesAnciennes) {
  DossierTemporaire tmp;
  auto dossier = tmp.chemin() / "petit";
  std::filesystem::create_directories(dossier);
  Montage montage(dossier, "size=64k");
  if (!montage.monte()) GTEST_SKIP() << "montage tmpfs impossible (non root)";
  // Written after the mount, which would otherwise hide it.
  talven::essais::ecrireFichier(dossier / "atl-sauvegarde-auto-1.talven.json", "ancienne");
  // The setting file sits outside the mount, so the choice can be stored whatever the state of the
  // small disk.
  SauvegardesAuto s(tmp.chemin() / "reglage.json", tmp.chemin() / "defaut");
  ASSERT_TRUE(
      s.choisir([&](const std::filesystem::path&) { return std::optional<std::filesystem::path>(dossier); }).ok);
  EnregistrementsProgressifs progressifs;
  auto id = s.commencer("atl-sauvegarde-auto-2.talven.json", progressifs);
  ASSERT_TRUE(id.ok) << id.erreur;
  bool echec = false;
  std::string erreur;
  // Eight pieces of 48 KiB make 384 KiB against a 64 KiB disk, so space must run out before the
  // loop ends.
  for (int i = 0; i < 8 && !echec; ++i) {
    auto r = progressifs.ajouter(*id.valeur, octetsBase64(48 * 1024));
    echec = !r.ok;
    erreur = r.erreur;
  }
  // Buffered bytes may meet the full disk only when the file is finished, so a failure at either
  // stage counts.
  if (!echec) {
    auto fin = progressifs.terminer(*id.valeur, false, [](const std::string&) { return std::nullopt; });
    echec = !fin.ok;
    erreur = fin.erreur;
  }
  ASSERT_TRUE(echec);
  EXPECT_NE(erreur.find("Écriture fichier impossible"), std::string::npos) << erreur;
  // One entry left means the partial file is gone and the older backup remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(talven::essais::lireFichier(dossier / "atl-sauvegarde-auto-1.talven.json"), "ancienne");
}

TEST(SauvegardeAutoPosix, DossierEnLectureSeuleEstRefuseSansRienToucher) {
  DossierTemporaire tmp;
  auto dossier = tmp.chemin() / "ro";
  std::filesystem::create_directories(dossier);
  Montage montage(dossier, "size=64k");
  if (!montage.monte()) GTEST_SKIP() << "montage tmpfs impossible (non root)";
  talven::essais::ecrireFichier(dossier / "atl-sauvegarde-auto-1.talven.json", "ancienne");
  // Has to follow the write of the old backup, which a read-only mount would refuse.
  montage.lectureSeule();
  SauvegardesAuto s(tmp.chemin() / "reglage.json", tmp.chemin() / "defaut");
  ASSERT_TRUE(
      s.choisir([&](const std::filesystem::path&) { return std::optional<std::filesystem::path>(dossier); }).ok);
  EnregistrementsProgressifs progressifs;
  // Choosing the folder succeeded although it is read-only; the refusal comes when a backup
  // starts.
  auto r = s.commencer("atl-sauvegarde-auto-2.talven.json", progressifs);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.erreur.find("Écriture fichier impossible"), std::string::npos) << r.erreur;
  EXPECT_EQ(talven::essais::lireFichier(dossier / "atl-sauvegarde-auto-1.talven.json"), "ancienne");
}

}  // namespace
