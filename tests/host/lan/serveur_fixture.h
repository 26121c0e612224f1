// A real runtime on a loopback port with a fake asset table and a hand-driven clock.
#pragma once

#include "client.h"
#include "environnement.h"
#include "lan/lan.h"
#include "lan/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace talven::lan::test {

using json = nlohmann::json;
// Gives each test a runtime with an in-memory asset table, a clock the test controls and a
// dispatcher holding the bridge commands. HTTP requests go over loopback while commands go through
// the dispatcher, and both reach the same runtime. `demarrer` has to come before a request,
// because it stores the port the server reports. The snapshot's expiry times are set relative to
// T0, the clock's first value, so they do not depend on the real time.
inline constexpr std::uint64_t T0 = 1'700'000'000'000;

// Tests reach accounts and invitations by index, so their order must stay: account 2 is awa,
// account 5 is nouveau, invitation 0 is INV-A. With the clock at T0, INV-A has 900 seconds left
// and INV-E ran out one millisecond ago.
inline json snapshotDeTest() {
  return {
      {"app_nom", "TALVEN Atelier Mobile Pro"},
      {"app_version", "1.0.1"},
      {"identifiant_paquet", "com.talven.atelier_mobile"},
      {"structure", {{"nomOrganisme", "Atelier Test"}}},
      {"comptes",
       {{{"id", "c0"},
         {"identifiant", "patron"},
         {"role", "proprietaire"},
         {"actif", true},
         {"sel_hex", "s0"},
         {"pin_hash_hex", "p0"}},
        {{"id", "c1"},
         {"identifiant", "gestion"},
         {"nom_complet", "Gé Stion"},
         {"role", "gestionnaire"},
         {"actif", true},
         {"sel_hex", "s1"},
         {"pin_hash_hex", "p1"},
         {"mot_de_passe_hash_hex", "m1"}},
        {{"id", "c2"},
         {"identifiant", "awa"},
         {"nom_complet", "Awa Diallo"},
         {"role", "operateur"},
         {"actif", true},
         {"sel_hex", "s2"},
         {"pin_hash_hex", "p2"}},
        {{"id", "c3"}, {"identifiant", "lire"}, {"role", "lecteur"}, {"actif", true}, {"pin_hash_hex", "p3"}},
        {{"id", "c4"}, {"identifiant", "parti"}, {"role", "operateur"}, {"actif", false}, {"pin_hash_hex", "p4"}},
        {{"id", "c5"},
         {"identifiant", "nouveau"},
         {"role", "operateur"},
         {"actif", true},
         {"premier_acces", true},
         {"sel_hex", "s5"},
         {"pin_hash_hex", "p5"}}}},
      {"invitations",
       {{{"code", "INV-A"},
         {"statut", "active"},
         {"expire_le_ms", T0 + 900000},
         {"collaborateur_id", "c5"},
         {"identifiant", "nouveau"}},
        {{"code", "INV-C"}, {"statut", "consommee"}, {"collaborateur_id", "c2"}},
        {{"code", "INV-X"}, {"statut", "annulee"}, {"collaborateur_id", "c2"}},
        {{"code", "INV-E"}, {"statut", "active"}, {"expire_le_ms", T0 - 1}, {"collaborateur_id", "c2"}},
        {{"code", "INV-O"}, {"statut", "active"}, {"collaborateur_id", "zz"}, {"identifiant", "personne"}},
        {{"code", "INV-R"}, {"statut", "active"}, {"collaborateur_id", "c4"}},
        {{"code", "INV-N"}, {"statut", "reservee"}, {"identifiant", "AWA"}}}},
      {"tables",
       {{"reparations_atelier",
         {{{"id", "r1"}, {"version_enregistrement", 3}, {"cree_le", "2024-01-01T00:00:00.000Z"}, {"client", "A"}}}}}},
      {"tombstones", {{{"table", "reparations_atelier"}, {"id", "r9"}, {"deleted_at", "x"}, {"deleted_by", "y"}}}},
  };
}

// Tables as id → record: the order of a table is not part of what phones are shown.
inline json tablesParId(const json& tables) {
  json sortie = json::object();
  for (const auto& [nom, liste] : tables.items()) {
    // An empty table still gets an entry, so it differs from a missing one. Within a table, a
    // repeated id keeps the last record.
    sortie[nom] = json::object();
    for (const auto& r : liste) sortie[nom][r.value("id", "")] = r;
  }
  return sortie;
}

// The options are read in `SetUp`, so a test that needs another writer or a fresh runtime resets
// `runtime`, sets the member and calls `SetUp` again.
class ServeurLan : public ::testing::Test {
 protected:
  void SetUp() override {
    OptionsRuntime options;
    // Reads the fixture's member through `this`, so the fixture must outlive the runtime.
    options.horloge = [this] { return horloge.load(); };
    options.dossierSecours = "";
    options.ecritureEtat = ecritureEtat;
    std::map<std::string, assets::Asset> table = {
        {"/index.html", {"<html><head></head><body>app</body></html>", "text/html; charset=utf-8"}},
        {"/assets/app.js", {"console.log('app')", "text/javascript; charset=utf-8"}},
    };
    // `insert` keeps keys that already exist, so an extra asset cannot replace the two above.
    table.insert(assetsEnPlus.begin(), assetsEnPlus.end());
    // The lookup owns a copy of the table; later edits to `assetsEnPlus` need another `SetUp` to
    // count.
    runtime = creerRuntime(
        [table](std::string_view c) -> std::optional<assets::Asset> {
          auto it = table.find(std::string(c));
          if (it == table.end()) return std::nullopt;
          return it->second;
        },
        options);
    enregistrerCommandes(dispatcher, runtime);
  }
  // Lets go of the runtime while `horloge`, which its clock reads, still exists.
  void TearDown() override { runtime.reset(); }

  // Starts through the bridge command, as the page does.
  json demarrer(const json& snapshot = snapshotDeTest()) {
    auto resultat =
        dispatcher.invoquerSync("demarrer_serveur_wifi", {{"port", portLibre()}, {"snapshotJson", snapshot.dump()}});
    EXPECT_TRUE(resultat.ok) << resultat.erreur;
    auto statut = json::parse(*resultat.valeur);
    // Taken from the answer and not from the request, since the server moves to another port when
    // the one asked for is taken.
    port = statut["port"].get<std::uint16_t>();
    return statut;
  }
  json commande(const std::string& nom, const json& args = json::object()) {
    auto resultat = dispatcher.invoquerSync(nom, args);
    EXPECT_TRUE(resultat.ok) << nom << ": " << resultat.erreur;
    // A command that answers without a value, such as the stop, gives null here.
    return resultat.valeur ? json::parse(*resultat.valeur) : json();
  }
  // A null body is sent as no body at all, not as the text `null`.
  ReponseHttp appeler(const std::string& methode, const std::string& chemin, const json& corps = nullptr,
                      const std::string& jeton = "") {
    return echanger(port, requete(methode, chemin, corps.is_null() ? "" : corps.dump(), jeton));
  }
  // `extra` is merged last, so it can add fields or override the two basic ones. Returns an empty
  // string when the answer has no token.
  std::string connecter(const std::string& identifiant, const std::string& pin, const json& extra = json::object()) {
    json corps = {{"identifiant", identifiant}, {"pin_hash_hex", pin}};
    corps.update(extra);
    auto reponse = appeler("POST", "/api/wifi/login", corps);
    EXPECT_EQ(reponse.statut, 200) << reponse.corps;
    return reponse.json().value("token", "");
  }

  std::map<std::string, assets::Asset> assetsEnPlus;  // set before SetUp
  DossierDonnees donnees;
  // In milliseconds, and it stands still unless a test moves it. Atomic so that other threads can
  // read it meanwhile.
  std::atomic<std::uint64_t> horloge{T0};
  std::function<void(const std::filesystem::path&, std::string_view)> ecritureEtat;  // the durable write when empty
  std::shared_ptr<Runtime> runtime;
  bridge::Dispatcher dispatcher;
  std::uint16_t port = 0;
};

}  // namespace talven::lan::test
