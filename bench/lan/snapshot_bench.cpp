// Applying a published snapshot (the maj_snapshot_wifi path, parse included) at a fixed
// record count, and how long a snapshot GET at that size keeps the state lock.
// Usage: lan_bench_snapshot <records>   (one size per process, so peak RSS is this size's)
#include "lan/api.h"
#include "lan/runtime.h"
#include "lan/sessions.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace talven::lan;

namespace {

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long picRssKo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// About 500 bytes per record, shaped like a repair ticket.
std::string snapshotTexte(std::size_t n) {
  std::string s =
      R"({"app_nom":"TALVEN Atelier Mobile Pro","app_version":"1.0.1","identifiant_paquet":"com.talven.bench",)"
      R"("comptes":[{"id":"c1","identifiant":"awa","role":"lecteur","actif":true,"pin_hash_hex":"p"}],)"
      R"("invitations":[],"structure":{"nomOrganisme":"Bench"},"tombstones":[],"tables":{"reparations_atelier":[)";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ',';
    char r[640];
    std::snprintf(
        r, sizeof r,
        R"({"id":"%08zx-1c2d-4e5f-8a9b-0c1d2e3f4a5b","numero_fiche":"REP-2026%04zu","client_nom":"Client numéro %zu",)"
        R"("client_telephone":"+221 77 %03zu %02zu %02zu","appareil":"Téléphone modèle X%zu","imei":"35%013zu",)"
        R"("panne":"Écran cassé, batterie faible, connecteur de charge oxydé","statut":"En cours",)"
        R"("technicien":"Technicien %zu","montant_total":%zu,"acompte":%zu,"date_depot":"2026-03-14",)"
        R"("version_enregistrement":%zu,"op_uuid":"%08zx-aaaa-4bbb-8ccc-dddddddddddd","cree_le":"2026-03-14T10:00:00.000Z",)"
        R"("modifie_le":"2026-03-14T10:00:00.000Z","est_exemple":false,"est_formation":false})",
        i, i % 10000, i, i % 1000, i % 100, i % 97, i % 50, i, i % 20, 15000 + i, 5000 + i % 3000, 1 + i % 9, i);
    s += r;
  }
  return s + "]}}";
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
  auto texte = snapshotTexte(n);
  ::unsetenv("LOCALAPPDATA");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  Runtime runtime({}, {});
  auto rssAvant = picRssKo();
  // The first publication, then the steady state of one publication every two seconds
  // (each replaces the whole working copy; the mean of four is reported).
  double cpu = 0, mur = 0, cpuSuivantes = 0;
  for (int tour = 0; tour < 5; ++tour) {
    auto debut = cpuMs();
    auto murDebut = std::chrono::steady_clock::now();
    auto resultat = runtime.majSnapshot(texte);
    auto ms = cpuMs() - debut;
    if (tour == 0) {
      cpu = ms;
      mur = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - murDebut).count();
    } else {
      cpuSuivantes += ms / 4;
    }
    if (!resultat.ok) {
      std::fprintf(stderr, "échec : %s\n", resultat.erreur.c_str());
      return 1;
    }
  }
  auto rssApres = picRssKo();

  // Lock hold of a snapshot GET: a contender measures how long it waits for the lock
  // while the real handler runs in a loop; its longest wait bounds the hold time.
  auto& partage = runtime.partage();
  std::string jeton(64, 'a');
  {
    std::lock_guard verrou(partage.verrou);
    partage.etat.sessions.push_back({{"token", jeton},
                                     {"compte_id", "c1"},
                                     {"role", "lecteur"},
                                     {"derniere_activite_ms", horlogeSysteme()},
                                     {"expire_le_ms", horlogeSysteme() + 3600000}});
  }
  Requete requete;
  requete.methode = "GET";
  requete.chemin = "/api/wifi/snapshot";
  requete.jeton = jeton;
  std::atomic<bool> fin{false};
  std::atomic<long> attenteMaxNs{0};
  std::thread concurrent([&] {
    while (!fin) {
      auto t0 = std::chrono::steady_clock::now();
      { std::lock_guard verrou(partage.verrou); }
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
      if (ns > attenteMaxNs) attenteMaxNs = static_cast<long>(ns);
      std::this_thread::yield();
    }
  });
  const int kLectures = 5;
  double serialisation = 0;
  std::size_t taille = 0;
  for (int i = 0; i < kLectures; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto reponse = apiSnapshot(partage, requete);
    serialisation += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    taille = reponse.corps.size();
    if (reponse.statut != 200) return 1;
  }
  fin = true;
  concurrent.join();

  std::printf(
      "records=%zu taille_mo=%.1f premiere_publication_cpu_ms=%.1f premiere_publication_mur_ms=%.1f pic_rss_mo=%.1f "
      "rss_ajoute_mo=%.1f publication_suivante_cpu_ms=%.1f get_ms=%.1f get_octets=%zu verrou_attente_max_ms=%.3f\n",
      n, texte.size() / 1e6, cpu, mur, rssApres / 1024.0, (rssApres - rssAvant) / 1024.0, cpuSuivantes,
      serialisation / kLectures, taille, attenteMaxNs / 1e6);
  return 0;
}
