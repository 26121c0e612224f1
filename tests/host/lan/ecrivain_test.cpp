// The state file's writer: newest generation wins, nothing pending is lost at the end.
#include "lan/ecrivain_etat.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace talven::lan {
namespace {

// Records each write; the first one waits until released, as a slow disk would.
struct DisqueEnregistreur {
  std::mutex verrou;
  std::vector<std::string> ecrits;
  std::promise<void> debutPremiere;
  std::promise<void> liberation;
  std::shared_future<void> libre = liberation.get_future().share();
  bool premiere = true;

  EcritureEtat ecriture() {
    return [this](const std::filesystem::path&, std::string_view octets) {
      bool attendre = false;
      {
        std::lock_guard v(verrou);
        attendre = std::exchange(premiere, false);
      }
      if (attendre) {
        debutPremiere.set_value();
        libre.wait();
      }
      std::lock_guard v(verrou);
      ecrits.emplace_back(octets);
    };
  }
};

TEST(EcrivainEtat, LaDerniereGenerationGagneEtLesIntermediairesSontAbandonnees) {
  DisqueEnregistreur disque;
  EcrivainEtat ecrivain(disque.ecriture());
  ecrivain.soumettre("f", "g1");
  disque.debutPremiere.get_future().wait();  // g1 is on its way to the disk
  for (const char* g : {"g2", "g3", "g4"}) ecrivain.soumettre("f", g);
  disque.liberation.set_value();
  ecrivain.attendreInactif();
  EXPECT_EQ(disque.ecrits, (std::vector<std::string>{"g1", "g4"}));
}

TEST(EcrivainEtat, LaFinEcritCeQuiAttendEncore) {
  DisqueEnregistreur disque;
  {
    EcrivainEtat ecrivain(disque.ecriture());
    ecrivain.soumettre("f", "g1");
    disque.debutPremiere.get_future().wait();
    ecrivain.soumettre("f", "derniere");
    disque.liberation.set_value();
  }  // no wait: the destructor alone must write it
  EXPECT_EQ(disque.ecrits, (std::vector<std::string>{"g1", "derniere"}));
}

}  // namespace
}  // namespace talven::lan
