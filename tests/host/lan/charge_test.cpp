// Floods: idle connections and headers sent a byte at a time must not starve a normal
// client, nor make the server create a thread per connection. Counts are small here;
// bench/lan/charge.sh runs the same cases larger (TALVEN_CHARGE_CONNEXIONS).
#include "processus.h"
#include "serveur_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace talven::lan::test {
namespace {

std::size_t nombreConnexions(std::size_t defaut) {
  if (const char* n = std::getenv("TALVEN_CHARGE_CONNEXIONS")) return static_cast<std::size_t>(std::atol(n));
  return defaut;
}

// Answer of a normal client; the time it took is printed for the bench script.
ReponseHttp clientNormal(std::uint16_t port, const char* cas) {
  auto debut = std::chrono::steady_clock::now();
  int fd = connecter(port, 3000);  // below the 5 s idle time-out: the answer cannot come from a flood expiring
  ReponseHttp reponse;
  if (fd >= 0) {
    envoyerTout(fd, "GET /api/wifi/info HTTP/1.1\r\n\r\n");
    reponse = lireReponse(fd);
    fermerSocket(fd);
  }
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
  std::printf("[charge] %s : client normal servi en %.1f ms\n", cas, ms);
  return reponse;
}

void fermerTout(std::vector<int>& fds) {
  for (int fd : fds) fermerSocket(fd);
  fds.clear();
}

TEST_F(ServeurLan, FloodDeConnexionsInactives) {
  const auto n = std::min(nombreConnexions(2000), descripteursDisponibles() / 2 - 128);
  runtime->limites.maxConnexions = 256;  // reached by the flood, so the eviction path runs
  demarrer();
  auto filsAvant = filsDuProcessus();
  std::vector<int> inactives;
  for (std::size_t i = 0; i < n; ++i) {
    int fd = test::connecter(port);
    if (fd >= 0) inactives.push_back(fd);
  }
  EXPECT_GE(inactives.size(), n * 9 / 10);
  auto filsPendant = filsDuProcessus();
  auto reponse = clientNormal(port, "connexions inactives");
  EXPECT_EQ(reponse.statut, 200) << "no answer while " << inactives.size() << " idle connections are open";
  EXPECT_EQ(filsPendant, filsAvant) << "a thread per connection";
  fermerTout(inactives);
}

TEST_F(ServeurLan, EntetesEnvoyeesOctetParOctet) {
  runtime->limites.delaiEnteteMs = 1500;  // lowered so the test stays short; the product uses 10 s
  demarrer();
  std::vector<int> lents;
  const auto n = nombreConnexions(200);
  for (std::size_t i = 0; i < n; ++i) {
    int fd = test::connecter(port);
    if (fd >= 0) lents.push_back(fd);
  }
  const std::string tete = "GET / HTTP/1.1\r\nX-Lent: ";
  // One byte per connection every 400 ms: never idle long enough for the 5 s time-out.
  for (std::size_t octet = 0; octet < 5; ++octet) {
    for (int fd : lents) envoyer(fd, &tete[octet], 1);
    EXPECT_EQ(clientNormal(port, "en-têtes lents").statut, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  // Past the head deadline every slow client has been dropped without an answer.
  std::size_t fermees = 0;
  for (int fd : lents) {
    char c;
    if (lisible(fd, 2000) && ::recv(fd, &c, 1, 0) <= 0) ++fermees;
  }
  EXPECT_EQ(fermees, lents.size());
  fermerTout(lents);
}

TEST_F(ServeurLan, LecteurLentNeRetientPasLeVerrou) {
  // A snapshot larger than the socket buffers (about 15 MB) that the client does not read: its answer waits in the
  // socket while the owner's commands go on.
  json snapshot = snapshotDeTest();
  for (int i = 0; i < 60000; ++i)
    snapshot["tables"]["reparations_atelier"].push_back(
        {{"id", "g" + std::to_string(i)}, {"texte", std::string(200, 'x')}});
  demarrer(snapshot);
  auto jeton = connecter("lire", "p3");
  int fd = test::connecter(port, 10000);
  envoyerTout(fd, requete("GET", "/api/wifi/snapshot", "", jeton));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // If the answer were written under the lock, this command would wait for the write
  // time-out, which closes the connection: the full answer could then not be read.
  auto statut = commande("etat_serveur_wifi");
  EXPECT_EQ(statut["revision"], 2);
  EXPECT_EQ(commande("maj_snapshot_wifi", {{"snapshotJson", "{}"}})["revision"], 3);
  auto reponse = lireReponse(fd);
  fermerSocket(fd);
  EXPECT_EQ(reponse.statut, 200);
  EXPECT_EQ(reponse.json()["tables"]["reparations_atelier"].size(), 60001u);
}

}  // namespace
}  // namespace talven::lan::test
