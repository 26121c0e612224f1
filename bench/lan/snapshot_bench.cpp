// Applying a published snapshot (the maj_snapshot_wifi path, parse included) at a fixed
// record count, how long a snapshot GET at that size keeps the state lock, the host's CPU
// per snapshot request (304, 200 identity, 200 gzip), and over loopback the bytes a phone
// receives: idle for a minute (a read every 4 s, the owner publishing every 2 s), and
// after one record changes; with the phone's validator and gzip, and as before (neither);
// and a phone asking for the changes since its revision after one record changes through
// a change form, with the host's CPU to apply that one-record form.
// Usage: lan_bench_snapshot <records>   (one size per process, so peak RSS is this size's)
#include "../../tests/host/lan/client.h"
#include "../../tests/host/lan/gzip.h"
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

double cpuMs(clockid_t horloge = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(horloge, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string valeurEntete(const talven::lan::test::ReponseHttp& r, const std::string& nom) {
  auto debut = r.tete.find("\r\n" + nom + ": ");
  if (debut == std::string::npos) return {};
  debut += nom.size() + 4;
  return r.tete.substr(debut, r.tete.find("\r\n", debut) - debut);
}

// A phone's read over loopback: bytes received (head and body), and the validator it keeps.
struct Telephone {
  std::uint16_t port;
  std::string jeton;
  bool econome;         // sends If-None-Match and accepts gzip, as the collaborator page does
  bool depuis = false;  // and asks for the changes since the revision it holds
  std::string validateur;
  std::size_t octets = 0;
  int completes = 0;  // 200 answers
  std::uint64_t revision = 0;
  std::string serie;
  int lire() {
    auto cible = std::string("/api/wifi/snapshot");
    if (depuis) cible += "?depuis=" + std::to_string(revision) + "&serie=" + serie;
    std::string brut = "GET " + cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton + "\r\n";
    if (econome) {
      brut += "Accept-Encoding: gzip, deflate\r\n";
      if (!validateur.empty()) brut += "If-None-Match: " + validateur + "\r\n";
    }
    auto r = talven::lan::test::echanger(port, brut + "\r\n");
    octets += r.tete.size() + r.corps.size();
    if (r.statut == 200) {
      ++completes;
      validateur = valeurEntete(r, "ETag");
      if (depuis) {
        auto corps = json::parse(talven::lan::test::inflerGzip(r.corps).value_or(r.corps), nullptr, false);
        revision = corps.value("revision", std::uint64_t{0});
        serie = corps.value("serie", std::string());
      }
    }
    return r.statut;
  }
};

// The record the snapshot text below writes at position i, changed.
std::string recordModifie(std::size_t i) {
  char r[256];
  std::snprintf(r, sizeof r,
                R"({"id":"%08zx-1c2d-4e5f-8a9b-0c1d2e3f4a5b","numero_fiche":"REP-MODIF","statut":"Livré",)"
                R"("version_enregistrement":1})",
                i);
  return r;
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
    taille = reponse.tailleCorps();
    if (reponse.statut != 200) return 1;
  }
  fin = true;
  concurrent.join();

  // Host CPU per snapshot request, on the handler's thread: the first gzip answer after a
  // change (it builds the cached parts), then steady answers of each kind.
  auto cpuRequete = [&](const std::string& codages, const std::string& validateur, int fois, int attendu) {
    Requete r = requete;
    r.accepteEncodage = codages;
    r.siAucunCorrespond = validateur;
    auto debut = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < fois; ++i)
      if (apiSnapshot(partage, r).statut != attendu) std::exit(1);
    return (cpuMs(CLOCK_THREAD_CPUTIME_ID) - debut) / fois;
  };
  auto validateur = apiSnapshot(partage, requete).validateur;
  auto cpuPremierGzip = cpuRequete("gzip", "", 1, 200);
  auto cpu304 = cpuRequete("gzip", validateur, 200, 304);
  auto cpuIdentite = cpuRequete("", "", 20, 200);
  auto cpuGzip = cpuRequete("gzip", "", 20, 200);
  Requete rGzip = requete;
  rGzip.accepteEncodage = "gzip";
  auto tailleGzip = apiSnapshot(partage, rGzip).tailleCorps();
  // Before the cache, every 200 built the whole body: at least the copy of every byte.
  auto debutAvant = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < 5; ++i)
    if (apiSnapshot(partage, requete).corpsComplet().empty()) return 1;
  auto cpuIdentiteAvant = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - debutAvant) / 5;
  // One record changes: the next gzip answer compresses its piece again, not the table.
  auto modifie = texte;
  {
    auto debutRecord = modifie.find("\"reparations_atelier\":[") + 23;
    auto finRecord = modifie.find("},{", debutRecord) + 1;
    modifie.replace(debutRecord, finRecord - debutRecord, recordModifie(0));
  }
  runtime.majSnapshot(modifie);
  auto cpuGzipApresChangement = cpuRequete("gzip", "", 1, 200);
  runtime.majSnapshot(texte);
  cpuRequete("gzip", "", 1, 200);

  std::printf(
      "records=%zu taille_mo=%.1f premiere_publication_cpu_ms=%.1f premiere_publication_mur_ms=%.1f pic_rss_mo=%.1f "
      "rss_ajoute_mo=%.1f publication_suivante_cpu_ms=%.1f get_ms=%.1f get_octets=%zu verrou_attente_max_ms=%.3f\n",
      n, texte.size() / 1e6, cpu, mur, rssApres / 1024.0, (rssApres - rssAvant) / 1024.0, cpuSuivantes,
      serialisation / kLectures, taille, attenteMaxNs / 1e6);
  std::printf("records=%zu cpu_par_requete_ms: 304=%.3f 200_identite=%.3f 200_gzip=%.3f premier_gzip=%.1f "
              "gzip_apres_un_changement=%.1f 200_identite_avant_emule=%.1f gzip_octets=%zu\n",
              n, cpu304, cpuIdentite, cpuGzip, cpuPremierGzip, cpuGzipApresChangement, cpuIdentiteAvant, tailleGzip);

  // Over loopback: one phone as the collaborator page reads (validator and gzip), one as a
  // reader that sends neither header (every answer before this server knew them).
  auto demarrage = runtime.demarrer(talven::lan::test::portLibre(), "{}");
  if (!demarrage.ok) return 1;
  auto port = static_cast<std::uint16_t>(json::parse(*demarrage.valeur)["port"].get<int>());
  Telephone econome{port, jeton, true}, avant{port, jeton, false}, parChangements{port, jeton, true, true};
  auto rafraichirSession = [&] {
    std::lock_guard verrou(partage.verrou);
    partage.etat.sessions[0]["derniere_activite_ms"] = horlogeSysteme();
  };
  econome.lire();
  avant.lire();
  parChangements.lire();
  econome.octets = avant.octets = 0;
  econome.completes = avant.completes = 0;
  // One minute: a read every 4 s, and between two reads two publications of an unchanged
  // owner's data (the page sends "{}" then), the time itself skipped.
  for (int i = 0; i < 15; ++i) {
    runtime.majSnapshot("{}");
    runtime.majSnapshot("{}");
    rafraichirSession();
    econome.lire();
    avant.lire();
  }
  std::printf("records=%zu telephone_inactif_octets_par_minute: econome=%zu (200: %d) avant=%zu objectif<=10240 %s\n",
              n, econome.octets, econome.completes, avant.octets, econome.octets <= 10240 ? "atteint" : "manqué");

  // One record changes on the owner's side: the owner publishes its whole data with it; the
  // phone reads until it is told "unchanged" again.
  econome.octets = avant.octets = 0;
  econome.completes = avant.completes = 0;
  runtime.majSnapshot(modifie);
  for (int i = 0; i < 3; ++i) {
    rafraichirSession();
    econome.lire();
    avant.lire();
    runtime.majSnapshot("{}");
  }
  std::printf("records=%zu telephone_apres_un_changement_octets (3 lectures): econome=%zu (200: %d) avant=%zu "
              "objectif<=1572864 %s\n",
              n, econome.octets, econome.completes, avant.octets, econome.octets <= 1572864 ? "atteint" : "manqué");

  // The same change as the owner's page now publishes it: one record in a change form. The
  // host's CPU to apply it (the mean over alternating versions), then the bytes a phone that
  // asks for changes since its revision downloads until it is told "unchanged".
  auto recordA = recordModifie(n / 2), recordB = recordA;
  recordB.replace(recordB.find("REP-MODIF"), 9, "REP-AUTRE");
  auto forme = [&](std::size_t i) {
    return "{\"changements\":{\"reparations_atelier\":{\"ecrites\":[" + (i % 2 ? recordA : recordB) + "]}}}";
  };
  rafraichirSession();
  parChangements.lire();
  const int kFormes = 50;
  double cpuForme = 0;
  for (int i = 0; i < kFormes; ++i) {
    auto texteForme = forme(static_cast<std::size_t>(i));
    auto debut = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    if (!runtime.majSnapshot(texteForme).ok) return 1;
    cpuForme += cpuMs(CLOCK_THREAD_CPUTIME_ID) - debut;
  }
  rafraichirSession();
  parChangements.lire();  // catches up with the forms above
  parChangements.octets = 0;
  parChangements.completes = 0;
  runtime.majSnapshot(forme(1));
  for (int i = 0; i < 3; ++i) {
    rafraichirSession();
    parChangements.lire();
    runtime.majSnapshot("{}");
  }
  std::printf("records=%zu forme_changements_un_record_cpu_ms=%.3f objectif<=2 %s "
              "telephone_depuis_apres_un_changement_octets (3 lectures)=%zu (200: %d) objectif<=5120 %s\n",
              n, cpuForme / kFormes, cpuForme / kFormes <= 2 ? "atteint" : "manqué", parChangements.octets,
              parChangements.completes, parChangements.octets <= 5120 ? "atteint" : "manqué");
  runtime.arreter();
  return 0;
}
