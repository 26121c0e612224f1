// The referee: roles, versions, idempotency, tombstones and the queue, over loopback.
#include "serveur_fixture.h"

namespace talven::lan::test {
namespace {

// The exact body of a refusal; comparing against it whole also shows that no other member is sent.
json refus(const char* message) { return {{"ok", false}, {"erreur", message}}; }

class Mutations : public ServeurLan {
 protected:
  // The server must be running before the three logins, which go through it and provide the tokens
  // used by the tests. Everything starts again for each test, so the revisions and versions
  // expected below count from a fresh state.
  void SetUp() override {
    ServeurLan::SetUp();
    demarrer();
    gestion = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
    operateur = connecter("awa", "p2");
    lecteur = connecter("lire", "p3");
  }
  ReponseHttp muter(const json& corps, const std::string& jeton) {
    return appeler("POST", "/api/wifi/mutate", corps, jeton);
  }
  // Both options are left out of the body unless given, so that a missing base_version is really
  // absent and not sent as null or 0.
  json upsert(const std::string& op, json record, std::optional<int> base = std::nullopt, bool force = false) {
    json corps = {{"op_uuid", op}, {"type", "upsert"}, {"table", "reparations_atelier"}, {"record", std::move(record)}};
    if (base) corps["base_version"] = *base;
    if (force) corps["force"] = true;
    return corps;
  }
  // Session tokens, one for each role: manager, operator and reader.
  std::string gestion, operateur, lecteur;
};

// The bodies show the order of the checks. The token comes first, then the role: a reader's body
// with neither table nor op_uuid still gets 403, as does an operator's delete. Next come table and
// op_uuid, and after them the record, its id and the type.
TEST_F(Mutations, Refus) {
  struct Cas {
    const char* nom;
    std::string jeton;
    // Kept as text because some cases are not valid JSON or not valid UTF-8 and could not be
    // produced by dumping a json value.
    std::string corps;  // raw body
    int statut;
    json attendu;
  } cas[] = {
      {"sans jeton", "", R"({"op_uuid":"a","type":"upsert","table":"t","record":{"id":"1"}})", 401,
       refus("Jeton de session manquant.")},
      {"lecteur", lecteur, R"({"type":"upsert"})", 403, refus("Rôle Lecteur : accès strictement en lecture seule.")},
      {"opérateur qui supprime, avant table et op_uuid", operateur, R"({"type":"delete"})", 403,
       refus("Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.")},
      {"sans table", gestion, R"({"op_uuid":"a","type":"upsert","record":{"id":"1"}})", 400,
       refus("Paramètres de mutation incomplets (table/op_uuid).")},
      {"sans op_uuid", operateur, R"({"table":"t","type":"upsert","record":{"id":"1"}})", 400,
       refus("Paramètres de mutation incomplets (table/op_uuid).")},
      {"corps non JSON", gestion, "pas du json", 400, refus("Paramètres de mutation incomplets (table/op_uuid).")},
      {"corps en UTF-8 invalide", gestion, "{\"op_uuid\":\"a\xff\",\"table\":\"t\",\"type\":\"upsert\"}", 400,
       refus("Paramètres de mutation incomplets (table/op_uuid).")},
      {"imbrication démesurée", gestion,
       "{\"op_uuid\":\"a\",\"table\":\"t\",\"type\":\"upsert\",\"record\":{\"id\":\"1\",\"x\":" +
           std::string(100000, '[') + std::string(100000, ']') + "}}",
       400, refus("Paramètres de mutation incomplets (table/op_uuid).")},
      {"sans record", gestion, R"({"op_uuid":"a","table":"t","type":"upsert"})", 400,
       refus("Enregistrement manquant.")},
      {"record non objet", gestion, R"({"op_uuid":"a","table":"t","type":"upsert","record":[1]})", 400,
       refus("Enregistrement manquant.")},
      {"id numérique", gestion, R"({"op_uuid":"a","table":"t","type":"upsert","record":{"id":5}})", 400,
       refus("Identifiant d'enregistrement manquant.")},
      {"id vide", gestion, R"({"op_uuid":"a","table":"t","type":"upsert","record":{"id":""}})", 400,
       refus("Identifiant d'enregistrement manquant.")},
      {"delete sans id", gestion, R"({"op_uuid":"a","table":"t","type":"delete"})", 400,
       refus("Identifiant à supprimer manquant.")},
      {"type inconnu", gestion, R"({"op_uuid":"a","table":"t","type":"patch"})", 400,
       refus("Type de mutation inconnu.")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto reponse = echanger(port, requete("POST", "/api/wifi/mutate", c.corps, c.jeton));
    EXPECT_EQ(reponse.statut, c.statut) << reponse.corps;
    EXPECT_EQ(reponse.json(), c.attendu);
  }
  // Refusals change nothing.
  auto tire = commande("tirer_mutations_wifi");
  // The revision is still the 2 each test starts from, and nothing was queued.
  EXPECT_EQ(tire["mutations"], json::array());
  EXPECT_EQ(tire["revision"], 2);
}

// An accepted change stores one more than the higher of the stored version and the base: base 3 on
// v3 gives 4, base 7 on v5 gives 8, and no base on v8 gives 9. A base below the stored version is
// a conflict unless forced, which is how base 2 on v4 gives 5. A new record starts at 1 even with
// base 40.
TEST_F(Mutations, SequenceDeVersions) {
  // T0 falls on 22:13:20.000, so 1234 ms later is the 22:13:21.234 expected in modifie_le.
  horloge = T0 + 1234;
  struct Etape {
    const char* nom;
    json corps;
    int statut;
    int version;  // stored version after the step
  } etapes[] = {
      {"base 3 sur v3", upsert("op-1", {{"id", "r1"}, {"client", "B"}}, 3), 200, 4},
      {"base 2 sur v4 : conflit", upsert("op-2", {{"id", "r1"}, {"client", "C"}}, 2), 409, 4},
      {"base 2 forcée", upsert("op-3", {{"id", "r1"}, {"client", "D"}}, 2, true), 200, 5},
      {"base 7", upsert("op-4", {{"id", "r1"}, {"client", "E"}}, 7), 200, 8},
      {"sans base", upsert("op-5", {{"id", "r1"}}), 200, 9},
      {"nouvel enregistrement, base ignorée", upsert("op-6", {{"id", "r2"}}, 40), 200, 1},
  };
  // Follows the server's counter: each accepted step adds one, and the conflict in the second step
  // must report it unchanged.
  std::uint64_t revision = 2;
  for (const auto& e : etapes) {
    SCOPED_TRACE(e.nom);
    auto reponse = muter(e.corps, gestion);
    auto corps = reponse.json();
    EXPECT_EQ(reponse.statut, e.statut) << reponse.corps;
    if (e.statut == 409) {
      EXPECT_EQ(corps["conflict"], true);
      EXPECT_EQ(corps["ok"], false);
      EXPECT_EQ(corps["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.");
      // The conflict answer carries the record as stored, still at version 4, so that the client
      // can compare it with its own.
      EXPECT_EQ(corps["current"]["version_enregistrement"], e.version);
      EXPECT_EQ(corps["revision"], revision);
      continue;
    }
    EXPECT_EQ(corps["revision"], ++revision);
    auto record = corps["record"];
    EXPECT_EQ(record["version_enregistrement"], e.version);
    EXPECT_EQ(record["op_uuid"], e.corps["op_uuid"]);
    EXPECT_EQ(record["modifie_le"], "2023-11-14T22:13:21.234Z");
    EXPECT_EQ(record["est_formation"], false);
    // Version 1 occurs just for the new r2, whose creation date comes from the clock. For r1 the
    // date of the stored record is carried over, though the requests do not send it.
    EXPECT_EQ(record["cree_le"], e.version == 1 ? "2023-11-14T22:13:21.234Z" : "2024-01-01T00:00:00.000Z");
  }
  // Members the new record lacks are gone.
  auto snapshot = appeler("GET", "/api/wifi/snapshot", nullptr, lecteur).json();
  // The last upsert of r1 held nothing but its id, so the client "E" stored by the step before
  // must be gone.
  EXPECT_FALSE(snapshot["tables"]["reparations_atelier"][0].contains("client"));
  EXPECT_EQ(snapshot["tables"]["reparations_atelier"].size(), 2u);
}

// After the first call r1 is at version 4, so base 3 would now be a conflict. The op_uuid is
// recognised before the version check, and the repeat gets a success that leaves the revision at
// 3.
TEST_F(Mutations, RejeuIdempotent) {
  ASSERT_EQ(muter(upsert("op-x", {{"id", "r1"}}, 3), operateur).statut, 200);
  json idempotent = {{"ok", true}, {"idempotent", true}, {"revision", 3}};
  EXPECT_EQ(muter(upsert("op-x", {{"id", "r1"}}, 3), operateur).json(), idempotent);
  // Even with a type that would be refused.
  EXPECT_EQ(muter({{"op_uuid", "op-x"}, {"table", "t"}, {"type", "patch"}}, gestion).json(), idempotent);
  auto tire = commande("tirer_mutations_wifi");
  // The repeats were not queued again: one operation, one entry.
  EXPECT_EQ(tire["mutations"].size(), 1u);
  EXPECT_EQ(tire["revision"], 3);
}

TEST_F(Mutations, SuppressionsTombstonesEtFile) {
  horloge = T0 + 5;
  struct Etape {
    const char* nom;
    json corps;
  } etapes[] = {
      {"suppression d'un id que nulle liste ne tient",
       {{"op_uuid", "d1"}, {"type", "delete"}, {"table", "inconnue"}, {"id", "zz"}}},
      {"suppression de r1", {{"op_uuid", "d2"}, {"type", "delete"}, {"table", "reparations_atelier"}, {"id", "r1"}}},
      {"upsert de r9 efface son tombstone", upsert("u1", {{"id", "r9"}})},
      {"table hors catalogue",
       {{"op_uuid", "u2"}, {"type", "upsert"}, {"table", "table_libre"}, {"record", {{"id", "l1"}}}}},
  };
  for (const auto& e : etapes) {
    SCOPED_TRACE(e.nom);
    EXPECT_EQ(muter(e.corps, gestion).statut, 200);
  }
  auto snapshot = appeler("GET", "/api/wifi/snapshot", nullptr, lecteur).json();
  // Four accepted changes on top of revision 2, counting the delete whose id was in no list.
  EXPECT_EQ(snapshot["revision"], 6);
  EXPECT_EQ(
      snapshot["tombstones"],
      json(
          {{{"deleted_at", "2023-11-14T22:13:20.005Z"}, {"deleted_by", "gestion"}, {"id", "zz"}, {"table", "inconnue"}},
           {{"deleted_at", "2023-11-14T22:13:20.005Z"},
            {"deleted_by", "gestion"},
            {"id", "r1"},
            {"table", "reparations_atelier"}}}));
  EXPECT_EQ(snapshot["tables"]["table_libre"][0]["id"], "l1");
  // r1 was deleted and r9 added, which leaves one record.
  EXPECT_EQ(snapshot["tables"]["reparations_atelier"].size(), 1u);
  // The delete recorded a tombstone for this table without creating a list for it.
  EXPECT_FALSE(snapshot["tables"].contains("inconnue"));

  // A snapshot published before the pull keeps the queued changes visible.
  commande("maj_snapshot_wifi", {{"snapshotJson", snapshotDeTest().dump()}});
  snapshot = appeler("GET", "/api/wifi/snapshot", nullptr, lecteur).json();
  EXPECT_EQ(snapshot["tables"]["reparations_atelier"].size(), 1u);
  EXPECT_EQ(snapshot["tables"]["reparations_atelier"][0]["id"], "r9");
  EXPECT_EQ(snapshot["tables"]["table_libre"].size(), 1u);
  // Here the table does appear, empty, because replaying a delete on a table the snapshot lacks
  // creates it.
  EXPECT_EQ(snapshot["tables"]["inconnue"], json::array());

  auto tire = commande("tirer_mutations_wifi");
  // The queue keeps the order of acceptance, so d1 comes first. The utilisateur member was not in
  // the request; the server adds it from the session.
  EXPECT_EQ(
      tire["mutations"][0],
      json({{"id", "zz"}, {"op_uuid", "d1"}, {"table", "inconnue"}, {"type", "delete"}, {"utilisateur", "gestion"}}));
  EXPECT_EQ(tire["mutations"].size(), 4u);
  // After the pull the owner's snapshot is the truth again.
  commande("maj_snapshot_wifi", {{"snapshotJson", snapshotDeTest().dump()}});
  // The pull emptied the queue, so nothing is replayed this time and r1 is back.
  snapshot = appeler("GET", "/api/wifi/snapshot", nullptr, lecteur).json();
  EXPECT_EQ(snapshot["tables"]["reparations_atelier"][0]["id"], "r1");
}

// The 1001 identifiers added here and the delete make 1002. The upsert brings them to 1003 and
// then trims to 1000 by dropping the three oldest, ancien-0 to ancien-2, so ancien-3 is at the
// front.
TEST_F(Mutations, MilleDerniersOpUuidsApresUnUpsert) {
  for (int i = 0; i < 1001; ++i) {
    // The lock protects state shared with the server. It is released at the end of each turn, so
    // it is not held while muter waits for an answer.
    std::lock_guard verrou(runtime->partage().verrou);
    runtime->partage().etat.applied_op_uuids.push_back("ancien-" + std::to_string(i));
  }
  ASSERT_EQ(muter({{"op_uuid", "del"}, {"type", "delete"}, {"table", "t"}, {"id", "x"}}, gestion).statut, 200);
  EXPECT_EQ(runtime->partage().etat.applied_op_uuids.size(), 1002u);  // deletes do not trim
  ASSERT_EQ(muter(upsert("up", {{"id", "n"}}), gestion).statut, 200);
  // Held until the end of the test because ops is a reference into the shared state, not a copy.
  std::lock_guard verrou(runtime->partage().verrou);
  const auto& ops = runtime->partage().etat.applied_op_uuids;
  EXPECT_EQ(ops.size(), 1000u);
  EXPECT_EQ(ops.back(), "up");
  EXPECT_EQ(ops.front(), "ancien-3");
}

}  // namespace
}  // namespace talven::lan::test
