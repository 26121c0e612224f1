// Transport over loopback: raw requests in, exact answers (or silence) out; the commands.
#include "serveur_fixture.h"

#include "lan/socket.h"

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace talven::lan::test {
namespace {

// Checks the server from the byte level up to its bridge commands. Some tests send hand-written
// requests and compare the answer exactly or by status; others start, query, pull from and stop
// sharing, or read the state file that logins and mutations leave on disk. Both sides share the
// fixture's runtime, so what happens over HTTP shows in the next command and the reverse. Before
// reading the file a test waits for the writer, except after an accepted mutation, whose answer
// already comes after the write.
constexpr const char* kIndex =
    "<html><head><meta name=\"talven-wifi-host\" content=\"1\" /></head><body>app</body></html>";

// `vary`: page files, which readers accepting gzip may receive compressed.
std::string tete(int statut, const char* raison, const char* type, std::size_t longueur, bool vary = false) {
  // The comparison is exact, so header order counts as well as content, and the length is in
  // bytes.
  return "HTTP/1.1 " + std::to_string(statut) + " " + raison + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(longueur) + (vary ? "\r\nVary: Accept-Encoding" : "") +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
}

// The fixture's index page has an empty head, and the served one must carry the added meta tag.
// Unknown paths without an extension expect that page, while missing files with an extension
// expect 404.
TEST_F(ServeurLan, RequetesBrutes) {
  demarrer();
  // Keys are in sorted order, and the revision is 2 right after the first start.
  const std::string info =
      R"({"app_nom":"TALVEN Atelier Mobile Pro","app_version":"1.0.1","mode_principal":true,"revision":2,"structure_nom":"Atelier Test"})";
  struct Cas {
    std::string brut;
    // Set for a request the server would otherwise still be waiting to complete.
    bool demiFermeture;
    std::string attendu;  // whole answer; empty: closed without an answer
  } cas[] = {
      {"OPTIONS /nimporte HTTP/1.1\r\n\r\n", false, tete(204, "No Content", "text/plain", 0)},
      {"GET /api/wifi/info HTTP/1.1\r\n\r\n", false,
       tete(200, "OK", "application/json; charset=utf-8", info.size()) + info},
      {"get /api%2Fwifi/info HTTP/1.1\r\n\r\n", false,
       tete(200, "OK", "application/json; charset=utf-8", info.size()) + info},
      {"POST /api/wifi/info HTTP/1.1\r\n\r\n", false,
       tete(405, "Method Not Allowed", "text/plain", 18) + "Method Not Allowed"},
      {"PUT / HTTP/1.1\r\n\r\n", false, tete(405, "Method Not Allowed", "text/plain", 18) + "Method Not Allowed"},
      {"DELETE /api/wifi/login HTTP/1.1\r\n\r\n", false,
       tete(405, "Method Not Allowed", "text/plain", 18) + "Method Not Allowed"},
      {"GET /api/wifi/login HTTP/1.1\r\n\r\n", false,
       tete(200, "OK", "text/html; charset=utf-8", std::strlen(kIndex), true) + kIndex},
      {"GET /rejoindre-equipe?invite=ABC HTTP/1.1\r\n\r\n", false,
       tete(200, "OK", "text/html; charset=utf-8", std::strlen(kIndex), true) + kIndex},
      {"HEAD /assets/app.js HTTP/1.1\r\n\r\n", false,
       tete(200, "OK", "text/javascript; charset=utf-8", 18, true) + "console.log('app')"},
      {"GET /manque.css HTTP/1.1\r\n\r\n", false, tete(404, "Not Found", "text/plain", 9) + "Not Found"},
      {"GET /../etc/hosts.txt HTTP/1.1\r\n\r\n", false, tete(404, "Not Found", "text/plain", 9) + "Not Found"},
      {"GET\r\n\r\n", false, ""},
      {"GET / HTTP/1.1\r\nHost: x\r\n", true, ""},  // head never completed
      {"GET / HTTP/1.1\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", false, ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.brut.substr(0, 60));
    auto reponse = echanger(port, c.brut, c.demiFermeture);
    // Silence is a result of its own here: a start line with no path, an unfinished head and a
    // 70000-byte header must get no bytes back, not an error status.
    if (c.attendu.empty()) {
      EXPECT_FALSE(reponse.recue) << reponse.tete;
    } else {
      // Joining head and body makes a stray or missing byte fail, wherever it falls.
      EXPECT_EQ(reponse.tete + reponse.corps, c.attendu);
    }
  }
}

// The login serves as the probe: 200 means the JSON arrived whole, 401 that it was missing or cut.
TEST_F(ServeurLan, CorpsSelonContentLength) {
  demarrer();
  // This is 41 bytes. "+41" reads as 41, "41x" counts as no body, and 39 drops the last quote and
  // brace, which leaves broken JSON. With 91 announced and the sending ended early, the bytes that
  // did arrive are used.
  const std::string corps = R"({"identifiant":"awa","pin_hash_hex":"p2"})";
  // Writes the header by hand so that the announced length can disagree with what is sent.
  auto avec = [&](const std::string& longueur, const std::string& envoye, bool demi) {
    return echanger(port, "POST /api/wifi/login HTTP/1.1\r\nContent-Length: " + longueur + "\r\n\r\n" + envoye, demi);
  };
  struct Cas {
    const char* nom;
    std::string longueur;
    std::string envoye;
    bool demiFermeture;
    int statut;
  } cas[] = {
      {"exact", std::to_string(corps.size()), corps, false, 200},
      {"signe plus", "+" + std::to_string(corps.size()), corps, false, 200},
      {"lettres : aucun corps lu", std::to_string(corps.size()) + "x", corps, false, 401},
      {"surplus ignoré", std::to_string(corps.size()), corps + "GARBAGE", false, 200},
      {"corps plus court qu'annoncé", std::to_string(corps.size() + 50), corps, true, 200},
      {"coupé avant la fin du JSON", std::to_string(corps.size() - 2), corps, false, 401},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto reponse = avec(c.longueur, c.envoye, c.demiFermeture);
    EXPECT_EQ(reponse.statut, c.statut) << reponse.corps;
  }
}

// The steps build on each other through the revision: 2 after the start, 3 after the empty
// publication, unchanged by the refused commands, and 4 after the second start.
TEST_F(ServeurLan, CommandesEtStatut) {
  auto statut = demarrer();
  EXPECT_EQ(statut["actif"], true);
  EXPECT_EQ(statut["url_base"], "http://" + statut["ip"].get<std::string>() + ":" + std::to_string(port));
  EXPECT_EQ(statut["revision"], 2);
  EXPECT_EQ(statut["sessions"], json::array());
  // Members in ascending byte order, compact.
  auto texte = dispatcher.invoquerSync("etat_serveur_wifi", json::object()).valeur.value();
  // Looks at the raw text, because parsing it would hide key order and spacing.
  EXPECT_TRUE(texte.starts_with("{\"actif\":true,\"ip\":\"")) << texte;

  // A second start binds nothing and answers the status.
  auto encore = commande("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", "pas du json"}});
  EXPECT_EQ(encore["port"], port);
  EXPECT_EQ(encore["revision"], 2);

  auto jeton = connecter("awa", "p2");
  auto etat = commande("etat_serveur_wifi");
  ASSERT_EQ(etat["sessions"].size(), 1u);
  EXPECT_EQ(etat["sessions"][0]["token"], jeton);

  auto maj = commande("maj_snapshot_wifi", {{"snapshotJson", "{}"}});
  EXPECT_EQ(maj, json({{"ok", true}, {"revision", 3}}));
  auto invalide = dispatcher.invoquerSync("maj_snapshot_wifi", {{"snapshotJson", "{\"a\":"}});
  EXPECT_FALSE(invalide.ok);
  EXPECT_TRUE(invalide.erreur.starts_with("Snapshot JSON invalide : ")) << invalide.erreur;
  // Here the port is a string. A wrong argument type is refused even though sharing is already on,
  // unlike the unreadable snapshot above.
  auto mauvaisType = dispatcher.invoquerSync("demarrer_serveur_wifi", {{"port", "47820"}, {"snapshotJson", "{}"}});
  EXPECT_FALSE(mauvaisType.ok);

  commande("revoquer_session_wifi", {{"token", jeton}});
  auto refus = appeler("GET", "/api/wifi/snapshot", nullptr, jeton);
  EXPECT_EQ(refus.statut, 401);
  // The session is gone from the status list, yet its token gets this specific message, so the
  // server has to remember revoked tokens.
  EXPECT_EQ(refus.json()["erreur"], "Session révoquée par le Propriétaire.");
  EXPECT_EQ(commande("etat_serveur_wifi")["sessions"], json::array());

  // Tests the returned value, not success: the stop answers with none.
  EXPECT_FALSE(dispatcher.invoquerSync("arreter_serveur_wifi", json::object()).valeur);
  auto arrete = commande("etat_serveur_wifi");
  EXPECT_EQ(arrete["actif"], false);
  EXPECT_EQ(arrete["url_base"], "");
  // Stopping keeps the state: a new start serves the same revision and sessions list.
  auto relance = demarrer(json::object());
  EXPECT_EQ(relance["actif"], true);
  EXPECT_EQ(relance["revision"], 4);
}

// Holds ten ports in a row from `base`, so the server has to find one elsewhere.
TEST_F(ServeurLan, PortsOccupesPuisPortSysteme) {
  auto base = portLibre();
  std::vector<int> occupes;
  for (int i = 0; i < 10; ++i) {
    int fd = occuperPort(static_cast<std::uint16_t>(base + i));
    // A port that cannot be taken is left out, and the range check below is then skipped because
    // the server might rightly land on it.
    if (fd >= 0) occupes.push_back(fd);
  }
  auto resultat = dispatcher.invoquerSync("demarrer_serveur_wifi", {{"port", base}, {"snapshotJson", "{}"}});
  ASSERT_TRUE(resultat.ok) << resultat.erreur;
  auto statut = json::parse(*resultat.valeur);
  if (occupes.size() == 10) {
    auto p = statut["port"].get<int>();
    // With base 50000, for example, 50000 to 50009 are held and 50010 is the first acceptable port
    // above them.
    EXPECT_TRUE(p < base || p >= base + 10) << p;
  }
  // Set by hand because this start did not go through `demarrer`, and `appeler` uses the member.
  port = statut["port"];
  EXPECT_EQ(appeler("GET", "/api/wifi/info").statut, 200);
  for (int fd : occupes) fermerSocket(fd);
}

TEST_F(ServeurLan, TirageDesMutations) {
  demarrer();
  auto vide = commande("tirer_mutations_wifi");
  // Null for accounts and invitations means no change to hand over, while mutations and sessions
  // are always arrays here.
  EXPECT_EQ(vide, json({{"comptes_maj", nullptr},
                        {"invitations_maj", nullptr},
                        {"mutations", json::array()},
                        {"revision", 2},
                        {"sessions", json::array()}}));
  // Account c5 is on first access, so this login also sends new salt and hashes with invitation
  // INV-A. The pull below must show the new PIN hash and the invitation consumed.
  auto jeton = connecter("nouveau", "p5",
                         {{"nouveau_sel_hex", "ns"},
                          {"nouveau_pin_hash_hex", "np"},
                          {"nouveau_mdp_hash_hex", "nm"},
                          {"code_invite", "INV-A"}});
  auto mutation = appeler("POST", "/api/wifi/mutate",
                          {{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "t"}, {"record", {{"id", "x"}}}}, jeton);
  ASSERT_EQ(mutation.statut, 200) << mutation.corps;
  auto tire = commande("tirer_mutations_wifi");
  ASSERT_EQ(tire["mutations"].size(), 1u);
  EXPECT_EQ(tire["mutations"][0]["utilisateur"], "nouveau");
  // Compared with the record in the HTTP answer, so the page and the phone end up with the same
  // one.
  EXPECT_EQ(tire["mutations"][0]["record"], mutation.json()["record"]);
  // The whole account list is handed over, not just the changed account, so nouveau is still at
  // index 5.
  EXPECT_EQ(tire["comptes_maj"][5]["pin_hash_hex"], "np");
  EXPECT_EQ(tire["invitations_maj"][0]["statut"], "consommee");
  EXPECT_EQ(tire["sessions"].size(), 1u);
  auto ensuite = commande("tirer_mutations_wifi");
  EXPECT_EQ(ensuite["mutations"], json::array());
  EXPECT_EQ(ensuite["comptes_maj"], nullptr);
  // After the pull a new snapshot replaces the accounts again.
  commande("maj_snapshot_wifi", {{"snapshotJson", snapshotDeTest().dump()}});
  auto snapshot = appeler("GET", "/api/wifi/snapshot", nullptr, jeton);
  // The snapshot just published carries nouveau's former hashes, yet the session opened with the
  // new ones goes on.
  EXPECT_EQ(snapshot.statut, 200);
}

TEST_F(ServeurLan, MutationAccepteeDejaDansLeFichierQuandLeTelephoneLaVoit) {
  demarrer();
  auto jeton = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  // Parses without exceptions: a missing or half-written file gives a discarded value, which `ops`
  // turns into an empty list, so the comparison reports it instead of a throw.
  auto fichier = [&] {
    std::ifstream flux(donnees.fichierEtat("com.talven.atelier_mobile"));
    std::stringstream contenu;
    contenu << flux.rdbuf();
    return json::parse(contenu.str(), nullptr, false);
  };
  auto ops = [](const json& f) {
    std::vector<std::string> sortie;
    if (f.is_object() && f.contains("mutations"))
      for (const auto& m : f["mutations"]) sortie.push_back(m["op_uuid"]);
    return sortie;
  };
  auto upsert = appeler("POST", "/api/wifi/mutate",
                        {{"op_uuid", "op-a"}, {"type", "upsert"}, {"table", "t"}, {"record", {{"id", "x"}}}}, jeton);
  ASSERT_EQ(upsert.statut, 200) << upsert.corps;
  // No wait for the writer here: the answer itself came after the write.
  EXPECT_EQ(ops(fichier()), (std::vector<std::string>{"op-a"}));
  ASSERT_EQ(
      appeler("POST", "/api/wifi/mutate", {{"op_uuid", "op-b"}, {"type", "delete"}, {"table", "t"}, {"id", "x"}}, jeton)
          .statut,
      200);
  EXPECT_EQ(ops(fichier()), (std::vector<std::string>{"op-a", "op-b"}));

  // Pulled, they stay until the next pull says the page has them.
  EXPECT_EQ(commande("tirer_mutations_wifi")["mutations"].size(), 2u);
  // A pull's write is not tied to an answer, so the test waits for the writer before it reads the
  // file.
  runtime->attendreEtatEcrit();
  EXPECT_EQ(ops(fichier()), (std::vector<std::string>{"op-a", "op-b"}));
  // This pull returns nothing new and confirms the previous one, after which op-a and op-b leave
  // the file. Dropping them at the first pull would lose them if the page stopped before storing
  // them.
  EXPECT_EQ(commande("tirer_mutations_wifi")["mutations"].size(), 0u);
  runtime->attendreEtatEcrit();
  EXPECT_EQ(ops(fichier()), std::vector<std::string>{});
}

TEST_F(ServeurLan, FichierEtatEcritPuisRechargeAuDemarrage) {
  demarrer();
  auto jeton = connecter("awa", "p2");
  // A login is answered without waiting for the disk, so reading the file at once could miss the
  // session.
  runtime->attendreEtatEcrit();
  auto chemin = donnees.fichierEtat("com.talven.atelier_mobile");
  std::ifstream flux(chemin);
  std::stringstream contenu;
  contenu << flux.rdbuf();
  auto fichier = json::parse(contenu.str());
  EXPECT_EQ(fichier["sessions"][0]["token"], jeton);
  EXPECT_EQ(fichier["revision"], 2);

  // A fresh process: the sessions and revision come back from the file at start.
  runtime.reset();
  // Builds a new runtime over the same data folder: `donnees` belongs to the fixture and survives,
  // while what the old runtime held in memory does not.
  SetUp();
  demarrer();
  // Uses the token from before the restart, with no new login.
  auto reprise = appeler("GET", "/api/wifi/snapshot", nullptr, jeton);
  EXPECT_EQ(reprise.statut, 200) << reprise.corps;
  EXPECT_EQ(reprise.json()["revision"], 2);  // the file's 2 against the fresh snapshot's 2
}

TEST_F(ServeurLan, ArretPuisRelanceSurLeMemePort) {
  demarrer();
  auto premier = port;
  commande("arreter_serveur_wifi");
  // The listener is closed within a turn of the loop.
  for (int i = 0; i < 100 && sock::portLibre(premier) == false; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above allows about a second, 100 turns of 10 ms, for the port to come free.
  EXPECT_FALSE(echanger(premier, "GET /api/wifi/info HTTP/1.1\r\n\r\n").recue);
  // Not `demarrer`, which would ask for a new free port and miss the point of reusing this one.
  auto statut = commande("demarrer_serveur_wifi", {{"port", premier}, {"snapshotJson", "{}"}});
  EXPECT_EQ(statut["port"], premier);
  port = premier;
  EXPECT_EQ(appeler("GET", "/api/wifi/info").statut, 200);
}

TEST_F(ServeurLan, CommandesLourdesRepondentDepuisUnFilDeTravail) {
  demarrer();
  // Parsing and applying a snapshot never runs on the caller's (the window's) thread.
  for (const char* nom : {"maj_snapshot_wifi", "demarrer_serveur_wifi"}) {
    SCOPED_TRACE(nom);
    // Carries the thread id and the result out of the callback; `get` below blocks until both are
    // there.
    std::promise<std::pair<std::thread::id, bridge::Resultat>> reponse;
    json args = {{"snapshotJson", snapshotDeTest().dump()}};
    if (std::string(nom) == "demarrer_serveur_wifi") args["port"] = port;
    dispatcher.invoquer(nom, args, [&](bridge::Resultat r) {
      reponse.set_value({std::this_thread::get_id(), std::move(r)});
    });
    auto [fil, resultat] = reponse.get_future().get();
    // A command run inline would call back on the test's own thread, and the two ids would be
    // equal.
    EXPECT_NE(fil, std::this_thread::get_id());
    EXPECT_TRUE(resultat.ok) << resultat.erreur;
  }
}

TEST_F(ServeurLan, DisqueLentNeRetardePasLesReponses) {
  // Every login and logout persists the state file; here each write takes 3 s.
  runtime.reset();
  // Must be set before `SetUp`, which copies it into the options. It still does the real write
  // after the delay, so the file can be checked at the end.
  ecritureEtat = [](const std::filesystem::path& chemin, std::string_view octets) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ecrireEtatSurDisque(chemin, octets);
  };
  SetUp();
  demarrer();
  auto debut = std::chrono::steady_clock::now();
  auto premier = connecter("awa", "p2");
  EXPECT_EQ(appeler("POST", "/api/wifi/logout", nullptr, premier).statut, 200);
  auto second = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  // Three answers that each persisted, all well inside a single write.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(1500));

  // The file still ends up with the last state.
  runtime->attendreEtatEcrit();
  std::ifstream flux(donnees.fichierEtat("com.talven.atelier_mobile"));
  auto sessions = json::parse(flux)["sessions"];
  // The closed session stays in the file, marked as revoked, beside the open one. Finding both
  // shows that the writes ended on the latest state and not on an earlier one.
  ASSERT_EQ(sessions.size(), 2u) << sessions.dump();
  EXPECT_EQ(sessions[0]["token"], premier);
  EXPECT_EQ(sessions[0]["revoquee"], true);
  EXPECT_EQ(sessions[1]["token"], second);
}

}  // namespace
}  // namespace talven::lan::test
