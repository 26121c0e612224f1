// Snapshot application, the state file and its path.
#include "environnement.h"
#include "lan/fichier_etat.h"
#include "lan/sessions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace talven::lan {
namespace {

namespace fs = std::filesystem;
// Stands for the current time in milliseconds, 2023-11-14T22:13:20.000Z; expiry values below are
// set relative to it.
constexpr std::uint64_t T0 = 1'700'000'000'000;

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  std::ostringstream tampon;
  tampon << flux.rdbuf();
  return tampon.str();
}

// Rebuilds plain JSON from the in-memory tables so that a whole state can be compared in one
// assertion. A list table is rebuilt record by record through valeur(), while a table whose value
// was not a list gives back that value as it was kept.
json tablesJson(const EtatLan& etat) {
  json sortie = json::object();
  for (const auto& [nom, table] : etat.tables) {
    // A table without a list must hold its value in autre, which is dereferenced here without a
    // further check.
    if (!table.liste) {
      sortie[nom] = *table.autre;
      continue;
    }
    // Assigned before the loop so that a table without records comes out as [] instead of being
    // absent; the replay cases that expect an empty table depend on it.
    sortie[nom] = json::array();
    for (const auto& r : *table.liste) sortie[nom].push_back(r->valeur());
  }
  return sortie;
}

// The slash and the accented letter each become one underscore, so "é", two bytes in UTF-8, is
// replaced as one character, while the inner space stays. Spaces and dots are trimmed from both
// ends before ".." is looked for: "  ..x..  " gives "x", but "a..b" falls back to the default
// name, as does a name with nothing left after trimming.
TEST(CheminEtat, DossierAssaini) {
  test::DossierDonnees dossier;
  struct Cas {
    const char* paquet;
    const char* attendu;
  } cas[] = {{"com.talven.atelier_mobile", "com.talven.atelier_mobile"},
             {"com/talven", "com_talven"},
             {"café app", "caf_ app"},
             {"a..b", "com.talven.app"},
             {"  ..x..  ", "x"},
             {"", "com.talven.app"},
             {"...", "com.talven.app"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.paquet);
    EXPECT_EQ(cheminEtat(c.paquet), dossier.chemin() / "TALVEN" / c.attendu / "wifi_state.json");
  }
}

TEST(CheminEtat, SansDossierDeDonneesRienNEstEcrit) {
  // On this system the per-user data folder is LOCALAPPDATA, else the XDG data home:
  // without all three variables there is no state file.
  test::VariableTemporaire local("LOCALAPPDATA", std::nullopt);
  test::VariableTemporaire xdg("XDG_DATA_HOME", std::nullopt);
  test::VariableTemporaire home("HOME", std::nullopt);
  EXPECT_FALSE(cheminEtat("com.talven.app"));
  EtatLan etat;
  etat.revision = 3;
  enregistrerEtat(etat);  // must do nothing, and not fail
  chargerEtat(etat, T0);
  // With no path to read, loading leaves the state as it was, so the 3 set above is still there.
  EXPECT_EQ(etat.revision, 3u);
}

TEST(FichierEtat, AllerRetourFusionEtTri) {
  test::DossierDonnees dossier;
  EtatLan ecrit;
  ecrit.revision = 40;
  ecrit.applied_op_uuids = {"op1", "op2"};
  // Of these five sessions just "vivante" comes back after loading at T0. An expiry must be
  // strictly later than the current time, so T0 + 10 passes while T0 and T0 - 1 do not; a revoked
  // session or one without an expiry is dropped too.
  ecrit.sessions = json::array({
      {{"token", "vivante"}, {"expire_le_ms", T0 + 10}, {"revoquee", false}, {"derniere_activite_ms", 0}},
      {{"token", "revoquee"}, {"expire_le_ms", T0 + 10}, {"revoquee", true}},
      {{"token", "expiree"}, {"expire_le_ms", T0 - 1}, {"revoquee", false}},
      {{"token", "a_l_instant"}, {"expire_le_ms", T0}, {"revoquee", false}},
      {{"token", "sans_expiration"}, {"revoquee", false}},
  });
  enregistrerEtat(ecrit);
  // It holds session tokens: readable by its owner only.
  EXPECT_TRUE(test::reserveAuProprietaire(dossier.fichierEtat()));
  // The prefix pins compact output with sorted keys. A "mutations" member would sort between
  // "applied_op_uuids" and "revision", so this also shows that none is written when both queues
  // are empty.
  auto texte = lire(dossier.fichierEtat());
  EXPECT_TRUE(
      texte.starts_with(R"({"applied_op_uuids":["op1","op2"],"revision":40,"sessions":[{"derniere_activite_ms":0,)"))
      << texte;

  struct Cas {
    std::uint64_t revisionMemoire;
    // The higher of the two revisions wins: 12 in memory against 40 in the file gives 40, and 41
    // in memory stays 41. Loading therefore cannot move the revision backwards.
    std::uint64_t attendue;
  } cas[] = {{12, 40}, {41, 41}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.revisionMemoire);
    EtatLan lu;
    lu.revision = c.revisionMemoire;
    // This session must disappear: a valid list in the file replaces the one in memory instead of
    // being merged with it.
    lu.sessions = json::array({{{"token", "memoire"}}});
    chargerEtat(lu, T0);
    EXPECT_EQ(lu.revision, c.attendue);
    ASSERT_EQ(lu.sessions.size(), 1u) << lu.sessions.dump();
    EXPECT_EQ(lu.sessions[0]["token"], "vivante");
    EXPECT_EQ(lu.applied_op_uuids, (std::deque<std::string>{"op1", "op2"}));
  }
}

// Each member of the file is judged on its own, starting from revision 12, one session and one
// operation in memory. A wrong type leaves the memory value in place, and revision 5 loses to 12.
// An empty session list is valid and clears the sessions, and ["a",3,null,"b"] replaces "memoire"
// with its two strings.
TEST(FichierEtat, ContenusDouteuxNeChangentQueCeQuiEstValide) {
  test::DossierDonnees dossier;
  struct Cas {
    const char* contenu;
    std::uint64_t revision;
    std::size_t sessions;
    std::size_t ops;
  } cas[] = {
      {"pas du json", 12, 1, 1},
      {"[1,2]", 12, 1, 1},
      {R"({"revision":-4,"sessions":{},"applied_op_uuids":"x"})", 12, 1, 1},
      {R"({"revision":5})", 12, 1, 1},
      {R"({"applied_op_uuids":["a",3,null,"b"]})", 12, 1, 2},
      {R"({"sessions":[]})", 12, 0, 1},
  };
  // An ofstream does not create missing folders, so the parent must exist before the first case
  // writes its file.
  fs::create_directories(dossier.fichierEtat().parent_path());
  for (const auto& c : cas) {
    SCOPED_TRACE(c.contenu);
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before chargerEtat opens it.
    std::ofstream(dossier.fichierEtat()) << c.contenu;
    EtatLan etat;
    etat.revision = 12;
    // This session has no expiry and would be dropped if it were read from the file; it stays in
    // the cases without a valid session list, so the filter does not touch what is already in
    // memory.
    etat.sessions = json::array({json::object()});
    etat.applied_op_uuids = {"memoire"};
    chargerEtat(etat, T0);
    EXPECT_EQ(etat.revision, c.revision);
    EXPECT_EQ(etat.sessions.size(), c.sessions);
    EXPECT_EQ(etat.applied_op_uuids.size(), c.ops);
  }
}

TEST(FichierEtat, MutationsAccepteesSurviventAuProcessus) {
  test::DossierDonnees dossier;
  json tiree = {{"op_uuid", "op1"},
                {"type", "upsert"},
                {"table", "t"},
                {"record", {{"id", "1"}, {"v", 2}}},
                {"utilisateur", "ali"}};
  json enFile = {{"op_uuid", "op2"}, {"type", "delete"}, {"table", "t"}, {"id", "2"}, {"utilisateur", "ali"}};
  EtatLan ecrit;
  // One mutation is in flight and one still queued. The file keeps both, and loading puts them in
  // one queue with the one in flight first, so their order of application is kept.
  ecrit.enVol = json::array({tiree});
  ecrit.mutations = json::array({enFile});
  enregistrerEtat(ecrit);

  // A new process: the snapshot from the owner's store does not hold them yet.
  EtatLan lu;
  appliquerSnapshot(lu, preparerSnapshot(json{{"tables", {{"t", {{{"id", "1"}, {"v", 1}}, {{"id", "2"}}}}}}}));
  chargerEtat(lu, T0);
  EXPECT_EQ(lu.mutations, json::array({tiree, enFile}));
  // Loading also replays the recovered queue on the tables: op1 takes record 1 from v 1 to v 2,
  // and op2 removes record 2.
  EXPECT_EQ(tablesJson(lu), (json{{"t", {{{"id", "1"}, {"v", 2}}}}}));

  // Sharing stopped and started again in the same process: nothing is queued twice.
  chargerEtat(lu, T0);
  EXPECT_EQ(lu.mutations.size(), 2u);
  // With op1 in flight and the queue empty, loading brings back op2 alone: an operation in flight
  // counts as already known, just like a queued one.
  lu.enVol = json::array({tiree});
  lu.mutations = json::array();
  chargerEtat(lu, T0);
  EXPECT_EQ(lu.mutations, json::array({enFile}));

  // Entries that cannot be applied once are not carried.
  std::ofstream(dossier.fichierEtat()) << R"({"mutations":[3,{"type":"upsert"},{"op_uuid":"","type":"delete"}]})";
  // The entries fail one by one: 3 is not an object, the second has no op_uuid and the third has
  // an empty one.
  EtatLan vide;
  chargerEtat(vide, T0);
  EXPECT_EQ(vide.mutations, json::array());
}

TEST(Snapshot, MembresAbsentsOuMalTypesLaissentLEtat) {
  EtatLan etat;
  appliquerSnapshot(etat, preparerSnapshot(json{{"app_nom", "A"},
                                                {"app_version", 3},
                                                {"identifiant_paquet", "p"},
                                                {"structure", {{"nomOrganisme", "Atelier"}}},
                                                {"comptes", {{{"id", "c"}}}},
                                                {"invitations", "x"},
                                                {"tombstones", {{{"table", "t"}, {"id", "1"}}}}}));
  EXPECT_EQ(etat.app_nom, "A");
  // The snapshot gave a number here, so the default text stays; the invitations, given as a
  // string, keep their empty list in the same way.
  EXPECT_EQ(etat.app_version, "1.2.0");
  EXPECT_EQ(etat.identifiant_paquet, "p");
  EXPECT_EQ((*etat.structure)["nomOrganisme"], "Atelier");
  EXPECT_EQ(etat.comptes.size(), 1u);
  EXPECT_EQ(etat.invitations, json::array());
  EXPECT_EQ(etat.tombstones->size(), 1u);
  // The revision starts at 1 and each application adds one, even the array below that brings no
  // usable member: 1, then 2, then 3.
  EXPECT_EQ(etat.revision, 2u);
  appliquerSnapshot(etat, preparerSnapshot(json::parse("[1]")));
  EXPECT_EQ(etat.revision, 3u);
  EXPECT_EQ(etat.app_nom, "A");
}

TEST(Snapshot, ListesModifieesParLeServeurGardeesJusquAuTirage) {
  EtatLan etat;
  etat.comptes = json::array({{{"id", "c"}, {"pin_hash_hex", "serveur"}}});
  etat.invitations = json::array({{{"code", "X"}, {"statut", "consommee"}}});
  // While these flags are set, the server's own lists win over those of a snapshot. Without that,
  // an older page copy would bring back the former PIN hash and make a consumed invitation active
  // again.
  etat.comptes_maj = etat.invitations_maj = true;
  appliquerSnapshot(etat, preparerSnapshot(json{{"comptes", {{{"id", "c"}, {"pin_hash_hex", "page"}}}},
                                                {"invitations", {{{"code", "X"}, {"statut", "active"}}}}}));
  EXPECT_EQ(etat.comptes[0]["pin_hash_hex"], "serveur");
  EXPECT_EQ(etat.invitations[0]["statut"], "consommee");
  // Clearing the flags by hand plays the part of the pull, after which the snapshot's lists are
  // accepted.
  etat.comptes_maj = etat.invitations_maj = false;
  appliquerSnapshot(etat, preparerSnapshot(json{{"comptes", {{{"id", "c"}, {"pin_hash_hex", "page"}}}},
                                                {"invitations", {{{"code", "X"}, {"statut", "active"}}}}}));
  EXPECT_EQ(etat.comptes[0]["pin_hash_hex"], "page");
  EXPECT_EQ(etat.invitations[0]["statut"], "active");
}

// An upsert replaces a record in its place or appends it, and a delete removes every match: ids 1,
// 2, 1 become 2. Order matters, since an upsert followed by a delete of the same id leaves an
// empty table, where the reverse would leave a record.
TEST(Snapshot, RejeuDesMutationsEnAttente) {
  struct Cas {
    const char* nom;
    json mutations;
    json tables;
    json attendu;
  } cas[] = {
      {"upsert remplace le même id",
       json::array({{{"type", "upsert"}, {"table", "t"}, {"record", {{"id", "1"}, {"v", 2}}}}}),
       {{"t", {{{"id", "1"}, {"v", 1}}, {{"id", "2"}}}}},
       {{"t", {{{"id", "1"}, {"v", 2}}, {{"id", "2"}}}}}},
      {"upsert ajoute et crée la table absente",
       json::array({{{"type", "upsert"}, {"table", "neuve"}, {"record", {{"id", "9"}}}}}),
       json::object(),
       {{"neuve", {{{"id", "9"}}}}}},
      {"delete retire chaque occurrence",
       json::array({{{"type", "delete"}, {"table", "t"}, {"id", "1"}}}),
       {{"t", {{{"id", "1"}}, {{"id", "2"}}, {{"id", "1"}}}}},
       {{"t", {{{"id", "2"}}}}}},
      {"delete d'une table absente la crée vide",
       json::array({{{"type", "delete"}, {"table", "z"}, {"id", "1"}}}),
       json::object(),
       {{"z", json::array()}}},
      {"valeur non liste laissée telle quelle",
       json::array({{{"type", "upsert"}, {"table", "t"}, {"record", {{"id", "1"}}}}}),
       {{"t", {{"pas", "une liste"}}}},
       {{"t", {{"pas", "une liste"}}}}},
      {"types inconnus et tables vides ignorés",
       json::array({{{"type", "autre"}, {"table", "t"}, {"record", {{"id", "1"}}}},
                    {{"type", "upsert"}, {"table", ""}, {"record", {{"id", "1"}}}}}),
       {{"t", json::array()}},
       {{"t", json::array()}}},
      {"ordre de la file respecté",
       json::array({{{"type", "upsert"}, {"table", "t"}, {"record", {{"id", "1"}}}},
                    {{"type", "delete"}, {"table", "t"}, {"id", "1"}}}),
       {{"t", json::array()}},
       {{"t", json::array()}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EtatLan etat;
    // The queue must be filled before the snapshot is applied, because the replay takes place
    // inside appliquerSnapshot.
    etat.mutations = c.mutations;
    appliquerSnapshot(etat, preparerSnapshot(json{{"tables", c.tables}}));
    EXPECT_EQ(tablesJson(etat), c.attendu);
    EXPECT_EQ(etat.mutations, c.mutations);  // replay does not consume the queue
  }
}

// The text stored for each record must equal what a parse and dump through the JSON library gives:
// sorted keys, the last of duplicate keys, and normalised escapes and numbers. For example
// {"x":1,"x":2,"x":3} becomes {"x":3}, and 1e2 becomes 100.0.
TEST(Snapshot, AnalyseRapideMemesOctetsQueLeDom) {
  struct Cas {
    const char* record;
  } cas[] = {
      {R"({"b":1,"a":2,"id":"x"})"},
      {R"({"id":"é","z":"\u00e9\n\t\b\f\r\"\\\/\u0001\u001f\u007f","é":1,"Z":2,"_":3})"},
      {R"({"a":{"d":[3,{"c":null,"b":true}],"a":false},"id":7})"},
      {R"({"x":1,"x":2,"x":3})"},
      {R"({"f":1.5,"g":1.0,"h":1e2,"i":-0.25,"j":123456789.123,"k":1E-7})"},
      {R"({"u":18446744073709551615,"n":-9223372036854775808,"m":9223372036854775807})"},
      {R"({"grand":18446744073709551616})"},  // beyond 64 bits: the DOM path decides
      {R"([1,"deux",{}])"},
      {R"("texte")"},
      {R"({})"},
      {R"({"vide":[],"o":{}})"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.record);
    auto snapshot = std::string(R"({"tables":{"t":[)") + c.record + "]}}";
    auto analyse = analyserSnapshot(snapshot);
    // Index 0 holds the parsed snapshot and index 1 the error text. The assertion stops the test
    // here because std::get on the wrong alternative would throw.
    ASSERT_EQ(analyse.index(), 0u) << std::get<1>(analyse);
    const auto& tables = *std::get<0>(analyse).tables;
    ASSERT_EQ(tables.at("t").liste->size(), 1u);
    const auto& record = *tables.at("t").liste->front();
    auto dom = json::parse(c.record);
    EXPECT_EQ(record.texte, dom.dump());
    // The expected values come from the DOM helpers instead of fixed results, so the numeric id 7
    // and records that are not objects are held to the same rule.
    EXPECT_EQ(record.aId, estTexte(dom, "id"));
    EXPECT_EQ(record.id, texte(dom, "id"));
  }
  // A truncated object, a byte that is not UTF-8, a trailing comma and an empty text must all
  // report an error in the JSON library's own format.
  struct Invalide {
    const char* texte;
  } invalides[] = {{"{\"a\":"}, {"{\"a\":\"\xff\"}"}, {"[1,]"}, {""}};
  for (const auto& c : invalides) {
    SCOPED_TRACE(c.texte);
    auto analyse = analyserSnapshot(c.texte);
    ASSERT_EQ(analyse.index(), 1u);
    EXPECT_TRUE(std::get<1>(analyse).starts_with("[json.exception.parse_error")) << std::get<1>(analyse);
  }
}

TEST(Texte, MinusculesEtHorodatage) {
  // In the last case the literal is cut after \xFF because a hex escape would otherwise take the
  // following A as another digit. The invalid byte must pass through unchanged while the letter
  // beside it is still lowered.
  struct Cas {
    const char* entree;
    const char* attendu;
  } cas[] = {{"AWA", "awa"},
             {"ÉLODIE Ñ", "élodie ñ"},
             {"ÀÇÔ", "àçô"},
             {"\xFF"
              "A",
              "\xFF"
              "a"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entree);
    EXPECT_EQ(minusculesUnicode(c.entree), c.attendu);
  }
  // These cover the epoch itself, the leap day of a century year divisible by 400, milliseconds
  // that are not zero, and the last millisecond before 2100.
  struct Date {
    std::uint64_t ms;
    const char* iso;
  } dates[] = {{0, "1970-01-01T00:00:00.000Z"},
               {951782400000, "2000-02-29T00:00:00.000Z"},
               {1700000000123, "2023-11-14T22:13:20.123Z"},
               {4102444799999, "2099-12-31T23:59:59.999Z"}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.ms);
    EXPECT_EQ(horodatageIso(d.ms), d.iso);
  }
}

}  // namespace
}  // namespace talven::lan
