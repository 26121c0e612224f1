// Snapshot reads with `depuis` over loopback: the records changed since a phone's revision
// when this start's log reaches back to it, else the whole snapshot; without `depuis`, the
// answer as it always was.
#include "gzip.h"
#include "serveur_fixture.h"

namespace talven::lan::test {
namespace {

json fiche(const std::string& id, int version, const std::string& client) {
  return {{"id", id}, {"version_enregistrement", version}, {"client", client}};
}

// A phone's copy brought forward by a changes answer.
json appliquer(json tables, const json& changements) {
  // Expects tables keyed by record id, as tablesParId gives them, and an answer holding both
  // "supprimees" and "tables". Removals go first, so an id present in both ends up with its
  // written record.
  for (const auto& [nom, ids] : changements["supprimees"].items())
    for (const auto& id : ids) tables[nom].erase(id.get<std::string>());
  for (const auto& [nom, records] : changements["tables"].items())
    for (const auto& r : records) tables[nom][r["id"].get<std::string>()] = r;
  return tables;
}

class Depuis : public ServeurLan {
 protected:
  void SetUp() override {
    // The base fixture has to be ready before the server starts, and the server has to run before
    // the login that yields the token used by lire.
    ServeurLan::SetUp();
    auto base = snapshotDeTest();
    base["tables"] = {{"reparations_atelier", {fiche("r1", 3, "A"), fiche("r2", 1, "B"), fiche("r3", 2, "C")}},
                      {"stock_pieces_smartphones", {fiche("s1", 1, "S")}}};
    demarrer(base);
    jeton = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  }
  // `requete` is glued to the path, so it carries its own "?". Each line in `enTetes` must end
  // with CRLF, since the blank line closing the head follows directly.
  ReponseHttp lire(const std::string& requete, const std::string& enTetes = "") {
    return echanger(port, "GET /api/wifi/snapshot" + requete +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton + "\r\n" + enTetes +
                              "\r\n");
  }
  std::string validateur(const ReponseHttp& r) {
    auto debut = r.tete.find("ETag: ");
    // "ETag: " is six characters; the value runs to the end of its line with its quotes kept, so
    // it can be sent back unchanged in If-None-Match. A missing header gives an empty string.
    return debut == std::string::npos ? "" : r.tete.substr(debut + 6, r.tete.find("\r\n", debut) - debut - 6);
  }
  // The command takes the snapshot as JSON text inside its JSON arguments, hence the dump.
  void publier(const json& forme) { commande("maj_snapshot_wifi", {{"snapshotJson", forme.dump()}}); }

  std::string jeton;
};

// Builds three reference revisions: r0 before any change, r2 after the record changes, r3 after
// the shop is renamed. The table of cases then asks from each of them, and from values the server
// must answer with the whole snapshot.
TEST_F(Depuis, ChangementsOuSnapshotEntier) {
  auto sansDepuis = lire("").json();
  auto premier = lire("?depuis=0&serie=").json();  // a phone with nothing yet
  ASSERT_FALSE(premier.contains("changements"));
  auto serie = premier["serie"].get<std::string>();
  auto r0 = premier["revision"].get<std::uint64_t>();
  EXPECT_FALSE(serie.empty());
  // Apart from "serie", a whole snapshot asked with `depuis` must equal the one asked without it.
  auto memeSansSerie = premier;
  memeSansSerie.erase("serie");
  EXPECT_EQ(memeSansSerie, sansDepuis);

  // A phone writes, the owner removes a record and renames the shop.
  ASSERT_EQ(appeler("POST", "/api/wifi/mutate",
                    {{"op_uuid", "op-1"},
                     {"type", "upsert"},
                     {"table", "reparations_atelier"},
                     {"base_version", 1},
                     {"record", fiche("r2", 1, "B2")}},
                    jeton)
                .statut,
            200);
  publier({{"changements", {{"reparations_atelier", {{"supprimees", {"r3"}}}}}}});
  // Taken between the record changes and the renaming, so a read from r2 must bring the structure
  // but no record and no tombstones.
  auto r2 = lire("").json()["revision"].get<std::uint64_t>();
  publier({{"structure", {{"nomOrganisme", "Atelier Deux"}}}});
  auto entier = lire("").json();
  auto r3 = entier["revision"].get<std::uint64_t>();
  auto q = [&](const std::string& depuis, const std::string& s) { return "?depuis=" + depuis + "&serie=" + s; };

  // Rows expecting a whole snapshot stop at `changements`; their remaining fields are left at
  // defaults and not read. The expected r2 record comes from the whole snapshot, so the row does
  // not depend on the version the server gave it.
  struct Cas {
    std::string nom, requete;
    bool changements;
    json tables, supprimees;  // when changements
    bool structure, tombstones;
  } cas[] = {
      {"dans le journal", q(std::to_string(r0), serie), true,
       json{{"reparations_atelier", {tablesParId(entier["tables"])["reparations_atelier"]["r2"]}}},
       json{{"reparations_atelier", {"r3"}}}, true, true},
      {"après les fiches", q(std::to_string(r2), serie), true, json::object(), json::object(), true, false},
      {"révision courante", q(std::to_string(r3), serie), true, json::object(), json::object(), false, false},
      {"autre démarrage", q(std::to_string(r0), "0123456789abcdef"), false},
      {"sans série", "?depuis=" + std::to_string(r0), false},
      {"pas un nombre", q("abc", serie), false},
      {"négative", q("-1", serie), false},
      {"énorme", q("99999999999999999999999", serie), false},
      {"à venir", q(std::to_string(r3 + 1), serie), false},
      {"avant ce démarrage", q(std::to_string(r0 - 1), serie), false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto r = lire(c.requete);
    ASSERT_EQ(r.statut, 200) << r.corps;
    auto corps = r.json();
    EXPECT_EQ(corps["revision"], r3);
    EXPECT_EQ(corps["serie"], serie);
    // An unusable revision or series is not an error: the answer is still 200, with the whole
    // snapshot and the current series, so the phone can start again from it.
    if (!c.changements) {
      EXPECT_FALSE(corps.contains("changements"));
      corps.erase("serie");
      EXPECT_EQ(corps, entier);
      continue;
    }
    EXPECT_EQ(corps["changements"], true);
    EXPECT_EQ(corps["tables"], c.tables);
    EXPECT_EQ(corps["supprimees"], c.supprimees);
    // Both parts are left out when they did not change since the revision asked: from r0 both are
    // present, from r2 the structure alone, from r3 neither.
    EXPECT_EQ(corps.contains("structure"), c.structure);
    EXPECT_EQ(corps.contains("tombstones"), c.tombstones);
    if (c.structure) EXPECT_EQ(corps["structure"], entier["structure"]);
    if (c.tombstones) EXPECT_EQ(corps["tombstones"], entier["tombstones"]);
  }

  // The phone's copy at r0 brought forward equals the whole snapshot now.
  auto changes = lire(q(std::to_string(r0), serie)).json();
  // r2 is replaced and r3 removed, while r1 and s1, absent from the changes, must survive from the
  // old copy.
  EXPECT_EQ(appliquer(tablesParId(premier["tables"]), changes), tablesParId(entier["tables"]));

  // Compressed for a reader that accepts it, the same changes.
  auto compresse = lire(q(std::to_string(r0), serie), "Accept-Encoding: gzip\r\n");
  EXPECT_NE(compresse.tete.find("Content-Encoding: gzip"), std::string::npos);
  // If the body does not inflate, the empty text makes the parse throw and the test fails.
  EXPECT_EQ(json::parse(inflerGzip(compresse.corps).value_or("")), changes);

  // An unchanged content still answers 304 to its validator, changes asked or not.
  auto v = validateur(lire(q(std::to_string(r3), serie)));
  ASSERT_FALSE(v.empty());
  // The validator came from a changes answer, yet it must also match the plain read below: it
  // stands for the content, not for the form of the answer.
  EXPECT_EQ(lire(q(std::to_string(r3), serie), "If-None-Match: " + v + "\r\n").statut, 304);
  EXPECT_EQ(lire("", "If-None-Match: " + v + "\r\n").statut, 304);
}

// Each case makes one limit tight and leaves the other wide: 2 entries under 1048576 bytes, then
// 1000 entries under 200 bytes. Four publications must push the oldest out of the log while the
// newest stays.
TEST_F(Depuis, JournalBorneParEntreesEtParOctets) {
  auto premier = lire("?depuis=0&serie=").json();
  auto serie = premier["serie"].get<std::string>();
  auto r0 = premier["revision"].get<std::uint64_t>();
  struct Cas {
    const char* nom;
    std::size_t entrees, octets;
  } cas[] = {{"entrées", 2, 1 << 20}, {"octets", 1000, 200}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    {
      // The running server shares this state, so the limits are changed under its lock.
      std::lock_guard verrou(runtime->partage().verrou);
      runtime->partage().etat.journal.entreesMax = c.entrees;
      runtime->partage().etat.journal.octetsMax = c.octets;
    }
    // Read after the limits are set, as the starting point of this round. The four publications
    // are expected to raise the revision by one each, from depart + 1 to depart + 4.
    auto depart = lire("").json()["revision"].get<std::uint64_t>();
    for (int i = 0; i < 4; ++i)
      publier({{"changements", {{"reparations_atelier", {{"ecrites", {fiche("n" + std::to_string(i), 1, "N")}}}}}}});
    auto vieux = lire("?depuis=" + std::to_string(std::max(r0, depart)) + "&serie=" + serie).json();
    EXPECT_FALSE(vieux.contains("changements"));
    // From depart + 3 just the last publication is missing, so the single record expected is n3.
    auto recent = lire("?depuis=" + std::to_string(depart + 3) + "&serie=" + serie).json();
    EXPECT_EQ(recent["changements"], true);
    EXPECT_EQ(recent["tables"]["reparations_atelier"].size(), 1u);
  }
}

}  // namespace
}  // namespace talven::lan::test
