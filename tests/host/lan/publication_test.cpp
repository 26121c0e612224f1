// The owner's publications over loopback: the change form against the whole form it
// stands for, and a restart of sharing against the owner's newer records.
#include "serveur_fixture.h"

#include <fstream>
#include <functional>
#include <future>

namespace talven::lan::test {
namespace {

// Drives the owner's publish command against a server on loopback and reads the result back over
// HTTP as a logged-in phone would. One test sends the same edit twice, as a change form and as the
// whole snapshot it amounts to, and compares the two reads. The others cover refused change forms,
// a start over a state file older than the owner's records, and the wait that comes before a pull.
// The helpers build small records, apply a change to a plain JSON model, and expose the runtime's
// record objects so identity can be compared as well as content. Sharing has to be started before
// a login.
json fiche(const std::string& id, int version, const std::string& client) {
  return {{"id", id}, {"version_enregistrement", version}, {"client", client}};
}

// Replaces the fixture's whole `tables` member and keeps its accounts, invitations and tombstones.
// The order matters: the restart test reaches r1 and r2 by index 0 and 1.
json snapshotDeBase() {
  auto s = snapshotDeTest();
  s["tables"] = {{"reparations_atelier", {fiche("r1", 3, "A"), fiche("r2", 1, "B"), fiche("r3", 2, "C")}},
                 {"stock_pieces", {fiche("s1", 1, "S")}}};
  return s;
}

// The owner's store after the change: what a whole publication would carry.
json appliquerAuModele(json snapshot, const json& changements) {
  // Works on the by-value copy, so the caller's base is untouched and can be published again for
  // the next case.
  for (const auto& [table, c] : changements.items()) {
    auto& liste = snapshot["tables"][table];
    // Deletions run before writes, so an id in both lists ends up present: with r1 deleted and
    // written at version 4, the result holds r1 at version 4, now at the end of the list.
    for (const auto& id : c.value("supprimees", json::array()))
      liste.erase(std::remove_if(liste.begin(), liste.end(), [&](const json& r) { return r["id"] == id; }),
                  liste.end());
    // A written record replaces the one with the same id in place, or is appended when none
    // matches.
    for (const auto& r : c.value("ecrites", json::array())) {
      auto it = std::find_if(liste.begin(), liste.end(), [&](const json& x) { return x["id"] == r["id"]; });
      if (it != liste.end()) *it = r;
      else liste.push_back(r);
    }
  }
  return snapshot;
}

// Adds both sides of a publication to the server fixture: publishing as the page does and reading
// as a phone does.
class Publication : public ServeurLan {
 protected:
  // A bad status is recorded as a failure without stopping, so the body is parsed and returned
  // either way.
  json lire(const std::string& jeton) {
    auto r = appeler("GET", "/api/wifi/snapshot", nullptr, jeton);
    EXPECT_EQ(r.statut, 200) << r.corps;
    return r.json();
  }
  // Takes text rather than a json value so that broken JSON can be sent too, and returns the raw
  // result because `commande` would count a refusal as a test failure.
  bridge::Resultat publier(const std::string& texte) {
    return dispatcher.invoquerSync("maj_snapshot_wifi", {{"snapshotJson", texte}});
  }
  // Maps each id to the address of the record the runtime holds, copied under its lock. The
  // addresses are for comparing, not for following: once the lock is released a publication may
  // replace the objects.
  std::map<std::string, const Record*> objets(const std::string& table) {
    std::lock_guard verrou(runtime->partage().verrou);
    std::map<std::string, const Record*> sortie;
    for (const auto& r : *runtime->partage().etat.tables.at(table).liste) sortie[r->id] = r.get();
    return sortie;
  }
};

// Each case publishes the base, then the change form, then the equivalent whole form, reading
// after each of the last two. The reads must agree.
TEST_F(Publication, FormeDeChangementsContreFormeEntiere) {
  demarrer(snapshotDeBase());
  auto jeton = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  auto base = snapshotDeBase();
  auto autresComptes = base["comptes"];
  // Index 2 is the awa account of the test snapshot.
  autresComptes[2]["nom_complet"] = "Awa D.";
  json beaucoup = {{"ecrites", {fiche("r2", 5, "B5")}}, {"supprimees", {"r1"}}};
  // Together with r2 and the deleted r1 this names 22 ids in one table; the base's three records
  // become 22, since r1 goes and n0 to n19 arrive.
  for (int i = 0; i < 20; ++i) beaucoup["ecrites"].push_back(fiche("n" + std::to_string(i), 1, "N"));
  struct Cas {
    const char* nom;
    json forme;  // members beside `changements`
    json changements;
  } cas[] = {
      {"plus d'ids qu'un simple parcours n'en prend", json::object(), {{"reparations_atelier", beaucoup}}},
      {"ajout d'une fiche", json::object(), {{"reparations_atelier", {{"ecrites", {fiche("r4", 1, "D")}}}}}},
      {"fiche existante remplacée", json::object(), {{"reparations_atelier", {{"ecrites", {fiche("r2", 2, "B2")}}}}}},
      {"suppression d'une fiche présente", json::object(), {{"reparations_atelier", {{"supprimees", {"r1"}}}}}},
      {"suppression d'une fiche absente", json::object(), {{"reparations_atelier", {{"supprimees", {"zz"}}}}}},
      {"deux tables, écrites et supprimées",
       json::object(),
       {{"reparations_atelier", {{"ecrites", {fiche("r3", 3, "C3"), fiche("r5", 1, "E")}}, {"supprimees", {"r2"}}}},
        {"stock_pieces", {{"ecrites", {fiche("s2", 1, "T")}}}}}},
      {"supprimée puis écrite de nouveau",
       json::object(),
       {{"reparations_atelier", {{"ecrites", {fiche("r1", 4, "A4")}}, {"supprimees", {"r1"}}}}}},
      {"parties entières remplacées",
       {{"comptes", autresComptes},
        {"tombstones", {{{"table", "stock_pieces"}, {"id", "s9"}, {"deleted_at", "z"}, {"deleted_by", "w"}}}},
        {"structure", {{"nomOrganisme", "Atelier Deux"}}}},
       json::object()},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Publishing the base again puts the tables back to r1, r2, r3 and s1, so no case depends on
    // the one before it. The addresses and the revision below must be taken after this step.
    ASSERT_TRUE(publier(base.dump()).ok);
    auto avant = objets("reparations_atelier");
    auto revision = lire(jeton)["revision"].get<std::uint64_t>();

    // Members replaced whole sit beside `changements` in the same form. The last case sends an
    // empty `changements` next to new accounts, tombstones and structure.
    auto forme = c.forme;
    forme["changements"] = c.changements;
    auto resultat = publier(forme.dump());
    ASSERT_TRUE(resultat.ok) << resultat.erreur;
    auto parChangements = lire(jeton);
    // One accepted publication raises the revision by exactly one, however many tables and records
    // it names.
    EXPECT_EQ(parChangements["revision"], revision + 1);
    // Records the change does not name keep their objects, and with them the answer's pieces.
    auto apres = objets("reparations_atelier");
    // A case that leaves this table out gives an empty object here, and then r1, r2 and r3 must
    // all keep their addresses.
    auto nommes = c.changements.value("reparations_atelier", json::object());
    for (const auto& [id, objet] : avant) {
      bool nomme = false;
      for (const auto& r : nommes.value("ecrites", json::array())) nomme |= r["id"] == id;
      for (const auto& s : nommes.value("supprimees", json::array())) nomme |= s == id;
      // In the two-table case r3 is written and r2 deleted, so r1 is the one record that must keep
      // its object.
      if (!nomme) EXPECT_EQ(apres[id], objet) << id;
    }

    auto entiere = appliquerAuModele(base, c.changements);
    // Whole members go over the model after the record changes, so the second publication carries
    // both kinds of edit.
    for (const auto& [cle, valeur] : c.forme.items()) entiere[cle] = valeur;
    ASSERT_TRUE(publier(entiere.dump()).ok);
    auto parForme = lire(jeton);
    // The revision is left out of the comparison because the whole form is a further publication.
    EXPECT_EQ(tablesParId(parChangements["tables"]), tablesParId(parForme["tables"]));
    EXPECT_EQ(parChangements["tombstones"], parForme["tombstones"]);
    EXPECT_EQ(parChangements["structure"], parForme["structure"]);
  }
}

// Every refused form must give its error and leave the phone's view as it was, revision included.
TEST_F(Publication, FormeDeChangementsRefusee) {
  demarrer(snapshotDeBase());
  auto jeton = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  auto avant = lire(jeton);
  struct Cas {
    const char* texte;
    // Null when the message ends in the parser's own text; then just the prefix is checked.
    const char* erreur;
  } cas[] = {
      {R"({"changements":{"fiches_inconnues":{"ecrites":[{"id":"x"}]}}})",
       "Table inconnue dans les changements : fiches_inconnues."},
      {R"({"changements":{"reparations_atelier":{"ecrites":[{"client":"sans id"}]}}})",
       "Enregistrement sans identifiant dans les changements de reparations_atelier."},
      {R"({"changements":{"reparations_atelier":{"ecrites":[{"id":7}]}}})",
       "Enregistrement sans identifiant dans les changements de reparations_atelier."},
      {R"({"changements":{"reparations_atelier":{"ecrites":["r1"]}}})",
       "Enregistrement invalide dans les changements de reparations_atelier : un objet est attendu."},
      {R"({"changements":{"reparations_atelier":{"supprimees":[1]}}})",
       "Identifiant à supprimer invalide dans les changements de reparations_atelier."},
      {R"({"changements":{"reparations_atelier":{"supprimees":"r1"}}})",
       "Changements invalides : un objet par table, avec les listes ecrites et supprimees."},
      {R"({"changements":["r1"]})",
       "Changements invalides : un objet par table, avec les listes ecrites et supprimees."},
      // A valid table beside a refused one: nothing of either is applied.
      {R"({"changements":{"reparations_atelier":{"supprimees":["r1"]},"inconnue":{"supprimees":["x"]}}})",
       "Table inconnue dans les changements : inconnue."},
      {R"({"changements":{"reparations_atelier":)", nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    auto resultat = publier(c.texte);
    EXPECT_FALSE(resultat.ok);
    if (c.erreur) EXPECT_EQ(resultat.erreur, c.erreur);
    else EXPECT_EQ(resultat.erreur.rfind("Snapshot JSON invalide : ", 0), 0u) << resultat.erreur;
    // Compares with the read made before the loop, so a partial change left by one case also shows
    // in the later ones.
    EXPECT_EQ(lire(jeton), avant);
  }
}

// The last pulled batch replayed from the state file must not cover what the owner's store
// did after storing it.
TEST_F(Publication, RelanceApresTirageLaPublicationDuProprietaireGagne) {
  // The state file has to be in place before `demarrer`, which loads it. The folder is created
  // first because an ofstream does not create one.
  auto chemin = donnees.fichierEtat("com.talven.atelier_mobile");
  std::filesystem::create_directories(chemin.parent_path());
  json enVol = {{"op_uuid", "op-5"},
                {"type", "upsert"},
                {"table", "reparations_atelier"},
                {"record", fiche("r1", 5, "du téléphone")},
                {"utilisateur", "gestion"}};
  auto owner = snapshotDeBase();
  // The owner holds r1 at version 6 while the stored op-5 carries version 5, so a replay that won
  // would show 5.
  owner["tables"]["reparations_atelier"][0] = fiche("r1", 6, "du propriétaire");
  // Another change of the batch, to a record the owner removed since.
  json enVolSupprime = enVol;
  enVolSupprime["op_uuid"] = "op-6";
  enVolSupprime["record"] = fiche("r2", 2, "du téléphone");
  // Index 1 is r2. It is removed and given a tombstone, so replaying op-6 would bring back a
  // record the owner deleted.
  owner["tables"]["reparations_atelier"].erase(1);
  owner["tombstones"].push_back(
      {{"table", "reparations_atelier"}, {"id", "r2"}, {"deleted_at", "z"}, {"deleted_by", "p"}});
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // start reads the file.
  std::ofstream(chemin) << json({{"applied_op_uuids", {"op-5", "op-6"}},
                                 {"mutations", {enVol, enVolSupprime}},
                                 {"revision", 9},
                                 {"sessions", json::array()}})
                               .dump();
  demarrer(owner);

  // Runs for a manager and for an operator; the manager's login also sends a password hash.
  for (auto [identifiant, pin, extra] :
       {std::tuple{"gestion", "p1", json{{"mot_de_passe_hash_hex", "m1"}}}, std::tuple{"awa", "p2", json::object()}}) {
    auto jeton = connecter(identifiant, pin, extra);
    auto lu = tablesParId(lire(jeton)["tables"])["reparations_atelier"];
    EXPECT_EQ(lu["r1"]["version_enregistrement"], 6) << identifiant;
    EXPECT_EQ(lu["r1"]["client"], "du propriétaire") << identifiant;
    EXPECT_FALSE(lu.contains("r2")) << identifiant;
    // The save is based on version 5, the version in the replayed batch. A 409 shows that it is
    // checked against the owner's version 6.
    auto sauvegarde = appeler("POST", "/api/wifi/mutate",
                              {{"op_uuid", std::string("op-") + identifiant},
                               {"type", "upsert"},
                               {"table", "reparations_atelier"},
                               {"base_version", 5},
                               {"record", fiche("r1", 5, "écrasé ?")}},
                              jeton);
    EXPECT_EQ(sauvegarde.statut, 409) << sauvegarde.corps;
  }
  // The page is still handed the batch, and skips what it already holds.
  EXPECT_EQ(commande("tirer_mutations_wifi")["mutations"].size(), 2u);
}

// The page waits for the host's word that a change is queued, then pulls.
TEST_F(Publication, AttenteDUneMutationAccepteePuisTirage) {
  using namespace std::chrono_literals;
  // Calls the runtime directly so that the test can choose the delay.
  auto attente = [&](std::chrono::milliseconds delai) { return json::parse(runtime->attendreMutations(delai)); };
  EXPECT_EQ(attente(10ms)["en_attente"], false);  // sharing off: answered at once
  demarrer(snapshotDeBase());
  auto jeton = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  auto mutation = [&](const std::string& op) {
    return appeler(
        "POST", "/api/wifi/mutate",
        {{"op_uuid", op}, {"type", "upsert"}, {"table", "reparations_atelier"}, {"record", fiche("r7", 1, "Z")}},
        jeton);
  };

  // Runs on its own thread because the wait blocks. Whether the mutation lands before or during
  // the wait, the answer is true, since a change already queued answers at once.
  auto reveil = std::async(std::launch::async, [&] { return attente(60s); });
  ASSERT_EQ(mutation("op-1").statut, 200);
  EXPECT_EQ(reveil.get()["en_attente"], true);
  // Still queued: the next wait answers at once, through the bridge command as the page calls it.
  EXPECT_EQ(commande("attendre_mutations_wifi")["en_attente"], true);
  EXPECT_EQ(commande("tirer_mutations_wifi")["mutations"].size(), 1u);
  // The pull took the queued change, so this wait finds nothing and runs out its 10 ms.
  EXPECT_EQ(attente(10ms)["en_attente"], false);

  // Stopping sharing releases a page that waits.
  auto arret = std::async(std::launch::async, [&] { return attente(60s); });
  commande("arreter_serveur_wifi");
  // False whichever comes first: a wait begun after the stop is answered at once because sharing
  // is off.
  EXPECT_EQ(arret.get()["en_attente"], false);
}

}  // namespace
}  // namespace talven::lan::test
