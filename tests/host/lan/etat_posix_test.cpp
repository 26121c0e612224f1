// State file writes cut short by a file-size limit (a POSIX fault injection; the Windows
// build has its own failure cases in tests/host/windows).
#include "environnement.h"
#include "lan/fichier_etat.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace talven::lan {
namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  std::ostringstream tampon;
  tampon << flux.rdbuf();
  return tampon.str();
}

TEST(FichierEtat, EcritureInterrompueLaisseLAncienFichier) {
  test::DossierDonnees dossier;
  EtatLan etat;
  etat.revision = 7;
  enregistrerEtat(etat);
  auto avant = lire(dossier.fichierEtat());

  // A file-size limit makes the next write stop halfway, as a full disk would.
  etat.revision = 8;
  for (int i = 0; i < 500; ++i) etat.applied_op_uuids.push_back(std::string(36, 'x'));
  auto ancienSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit ancienne{};
  ::getrlimit(RLIMIT_FSIZE, &ancienne);
  rlimit petite = ancienne;
  petite.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &petite), 0);
  EXPECT_NE(
      platform::ecrireFichierAtomique(dossier.fichierEtat(), contenuEtat(etat), platform::Droits::ProprietaireSeul),
      std::nullopt);
  ::setrlimit(RLIMIT_FSIZE, &ancienne);
  std::signal(SIGXFSZ, ancienSignal);

  EXPECT_EQ(lire(dossier.fichierEtat()), avant);
  EXPECT_FALSE(fs::exists(dossier.fichierEtat().string() + ".tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.fichierEtat().parent_path()), {}), 1);
  EXPECT_EQ(
      platform::ecrireFichierAtomique(dossier.fichierEtat(), contenuEtat(etat), platform::Droits::ProprietaireSeul),
      std::nullopt);
  EXPECT_EQ(lire(dossier.fichierEtat()), contenuEtat(etat));
}

}  // namespace
}  // namespace talven::lan
