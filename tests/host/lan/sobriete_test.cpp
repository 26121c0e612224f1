// Light on the network, over loopback: snapshot validators and 304, gzip for readers that
// accept it, and exactly the former answers for readers that send neither header.
#include "gzip.h"
#include "serveur_fixture.h"

#include <functional>

namespace talven::lan::test {
namespace {

// Value of a header, or an empty string when it is absent. The search includes the preceding line
// break, so the name matches only at the start of a line, and it is case-sensitive. The 4 skips
// that break and the colon with its space: for ETag the value starts 8 characters after the match.
std::string entete(const ReponseHttp& r, const std::string& nom) {
  auto debut = r.tete.find("\r\n" + nom + ": ");
  if (debut == std::string::npos) return {};
  debut += nom.size() + 4;
  return r.tete.substr(debut, r.tete.find("\r\n", debut) - debut);
}

// The answer is `brut`'s body, gzip-compressed or as it is.
void verifierCodage(const ReponseHttp& reponse, const ReponseHttp& brut, bool gzip) {
  if (gzip) {
    EXPECT_EQ(entete(reponse, "Content-Encoding"), "gzip");
    EXPECT_EQ(inflerGzip(reponse.corps), brut.corps);
  } else {
    // Looks for the name alone, so a Content-Encoding header with some other value would fail too.
    EXPECT_EQ(reponse.tete.find("Content-Encoding"), std::string::npos);
    EXPECT_EQ(reponse.corps, brut.corps);
  }
}

// Two hundred nearly identical lines, long and repetitive enough for gzip to make them shorter,
// unlike the small pages of the other rows.
const std::string kGrandScript = [] {
  std::string s;
  for (int i = 0; i < 200; ++i)
    s += "export const f" + std::to_string(i) + " = () => 'atelier " + std::to_string(i) + "';\n";
  return s;
}();

class Sobriete : public ServeurLan {
 protected:
  // The extra asset is registered before the base set-up, and the logins come after the server has
  // started. A new step that needs a token belongs at the end.
  void SetUp() override {
    assetsEnPlus["/assets/grand.js"] = {kGrandScript, "text/javascript; charset=utf-8"};
    ServeurLan::SetUp();
    demarrer();
    awa = connecter("awa", "p2");
    gestion = connecter("gestion", "p1", {{"mot_de_passe_hash_hex", "m1"}});
  }
  // Writes the request by hand, so a header that is not asked for is really absent. enTetes must
  // hold whole lines, each ended by a line break, because the last "\r\n" added here closes the
  // header block. An empty token sends no Authorization line.
  ReponseHttp lire(const std::string& chemin, const std::string& jeton, const std::string& enTetes) {
    std::string brut = "GET " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!jeton.empty()) brut += "Authorization: Bearer " + jeton + "\r\n";
    return echanger(port, brut + enTetes + "\r\n");
  }
  // An empty argument leaves its header out rather than sending it empty; the tests of the plain
  // answers rely on this.
  ReponseHttp snapshot(const std::string& jeton, const std::string& validateur = "", const std::string& codages = "") {
    std::string enTetes;
    if (!validateur.empty()) enTetes += "If-None-Match: " + validateur + "\r\n";
    if (!codages.empty()) enTetes += "Accept-Encoding: " + codages + "\r\n";
    return lire("/api/wifi/snapshot", jeton, enTetes);
  }
  // Acts as the owner, through the application command and not over HTTP; the snapshot travels as
  // JSON text inside the arguments.
  void publier(const json& snapshot) { commande("maj_snapshot_wifi", {{"snapshotJson", snapshot.dump()}}); }
  // Smallest accepted record, with nothing but an id. Callers give a different op for each
  // mutation they send.
  json upsert(const std::string& op, const std::string& id) {
    return {{"op_uuid", op}, {"type", "upsert"}, {"table", "reparations_atelier"}, {"record", {{"id", id}}}};
  }

  // Session tokens: awa is the reader under test, gestion mostly sends the mutations that change
  // what she sees.
  std::string awa, gestion;
};

// One reader polls with the validator of its last 200; each step happens in between. The
// owner publishes its whole data (`courant`), after pulling what collaborators sent.
TEST_F(Sobriete, ValidateurDuSnapshot) {
  // Running copy of the owner's data. The rows change it one after another and republish it whole,
  // so they depend on their order and cannot be moved freely.
  json courant = snapshotDeTest();
  // Sends as gestion, checks the status, then has the owner pull, so that a later whole
  // publication follows the order a real owner would keep.
  auto muter = [&](const json& corps, int statut) {
    EXPECT_EQ(appeler("POST", "/api/wifi/mutate", corps, gestion).statut, statut);
    commande("tirer_mutations_wifi");
  };
  struct Cas {
    const char* nom;
    std::function<void()> entre;
    // Whether the reader's validator must be different after the step.
    bool change;
  } cas[] = {
      {"rien", [] {}, false},
      {"publication sans changement (révision seule)", [&] { publier(json::object()); }, false},
      {"publication du même contenu entier", [&] { publier(courant); }, false},
      {"mutation refusée (lecteur)",
       [&] {
         // The status is checked inside the step: without the 403, an unchanged validator would
         // not show that the refused write left the data alone.
         auto lecteur = connecter("lire", "p3");
         EXPECT_EQ(appeler("POST", "/api/wifi/mutate", upsert("op-l", "r7"), lecteur).statut, 403);
       },
       false},
      {"mutation en conflit",
       [&] {
         // r1 already exists, and this base version is expected to clash with it, hence the 409
         // and an unchanged snapshot.
         auto corps = upsert("op-c", "r1");
         corps["base_version"] = 1;
         muter(corps, 409);
       },
       false},
      {"autre compte modifié",
       [&] {
         // Entry 1 is not the reader's. Her answer carries only her own account, so this edit must
         // not cost her a new download.
         courant["comptes"][1]["nom_complet"] = "Gé Stion II";
         publier(courant);
       },
       false},
      {"mutation acceptée d'un autre collaborateur", [&] { muter(upsert("op-1", "r2"), 200); }, true},
      {"suppression acceptée",
       [&] {
         // A delete carries its id at the top level, not in a record. It removes the r2 added by
         // the row before, so it needs that row to have run.
         muter({{"op_uuid", "op-2"}, {"type", "delete"}, {"table", "reparations_atelier"}, {"id", "r2"}}, 200);
       },
       true},
      {"fiche changée par le propriétaire",
       [&] {
         courant["tables"]["reparations_atelier"][0]["client"] = "B";
         publier(courant);
       },
       true},
      {"profil changé",
       [&] {
         courant["structure"]["nomOrganisme"] = "Atelier Deux";
         publier(courant);
       },
       true},
      {"tombstones changées",
       [&] {
         // Emptying the list is a change like any other, although the tables stay the same.
         courant["tombstones"] = json::array();
         publier(courant);
       },
       true},
      {"même contenu encore", [&] { publier(courant); }, false},
      {"compte du lecteur modifié",
       [&] {
         // Entry 2 is the reader's own account, which is part of her answer.
         courant["comptes"][2]["nom_complet"] = "Awa D.";
         publier(courant);
       },
       true},
      {"rôle du lecteur modifié",
       [&] {
         courant["comptes"][2]["role"] = "gestionnaire";
         publier(courant);
       },
       true},
  };
  auto premiere = snapshot(awa);
  ASSERT_EQ(premiere.statut, 200);
  auto validateur = entete(premiere, "ETag");
  // The validator must be weak: it stays the same for the gzip and the plain bytes, and when only
  // the revision moves.
  ASSERT_TRUE(validateur.starts_with("W/\"")) << premiere.tete;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    c.entre();
    auto reponse = snapshot(awa, validateur);
    // Asked right after the conditional request, with nothing in between, so both describe the
    // same state.
    auto attendu = snapshot(awa);  // what the reader would get without a validator
    ASSERT_EQ(attendu.statut, 200);
    if (!c.change) {
      EXPECT_EQ(reponse.statut, 304);
      EXPECT_EQ(reponse.tete.find("Content-Length"), std::string::npos) << reponse.tete;
      EXPECT_EQ(reponse.corps, "");
      EXPECT_EQ(entete(reponse, "ETag"), validateur);
      EXPECT_EQ(entete(attendu, "ETag"), validateur);
      continue;
    }
    EXPECT_EQ(reponse.statut, 200);
    EXPECT_NE(entete(reponse, "ETag"), validateur);
    EXPECT_EQ(entete(reponse, "ETag"), entete(attendu, "ETag"));
    auto lu = reponse.json(), ref = attendu.json();
    // The revision can move while the content stays the same, as the second row shows, so it is
    // left out of the comparison.
    lu.erase("revision");
    ref.erase("revision");
    EXPECT_EQ(lu, ref);
    // Later rows must compare with the newest 200. With an older validator, the row that
    // republishes the same content would get a 200 instead of a 304.
    validateur = entete(reponse, "ETag");
  }
  EXPECT_EQ(snapshot(awa, validateur).statut, 304);
  // The token from before the role change still works, and the answer shows the new role without
  // another login.
  EXPECT_EQ(snapshot(awa).json()["compte"]["role"], "gestionnaire");
}

TEST_F(Sobriete, ValidateurPropreAuCompte) {
  auto deAwa = entete(snapshot(awa), "ETag");
  auto deGestion = entete(snapshot(gestion), "ETag");
  EXPECT_NE(deAwa, deGestion);
  // Another reader's validator is not this reader's: the whole answer, never a 304.
  EXPECT_EQ(snapshot(gestion, deAwa).statut, 200);
  // Checked in both directions, so the result does not depend on which account has more rights.
  EXPECT_EQ(snapshot(awa, deGestion).statut, 200);
  // A second session of the same account reads the same content.
  auto autreAwa = connecter("awa", "p2");
  EXPECT_EQ(snapshot(autreAwa, deAwa).statut, 304);
  // The session is still checked first.
  auto sansSession = snapshot("", deAwa);
  // The validator sent would match awa's content, yet without a token the answer must be 401 and
  // not 304.
  EXPECT_EQ(sansSession.statut, 401);
  EXPECT_EQ(sansSession.json()["erreur"], "Jeton de session manquant.");
  // In If-None-Match a star matches whatever the current content is.
  EXPECT_EQ(snapshot(awa, "*").statut, 304);
  // The header may hold a list; the match is in second place here, so stopping at the first entry
  // would fail.
  EXPECT_EQ(snapshot(awa, "\"autre\", " + deAwa).statut, 304);
}

// Readers that send neither header get the former answer, byte for byte; gzip readers get
// the same bytes once inflated.
TEST_F(Sobriete, CodagesDuSnapshot) {
  auto brut = snapshot(awa);
  ASSERT_EQ(brut.statut, 200);
  json attendu = {
      {"compte",
       {{"id", "c2"}, {"identifiant", "awa"}, {"nom_complet", "Awa Diallo"}, {"role", "operateur"}, {"actif", true}}},
      {"ok", true},
      {"revision", 2},
      {"structure", {{"nomOrganisme", "Atelier Test"}}},
      {"tables", snapshotDeTest()["tables"]},
      {"tombstones", snapshotDeTest()["tombstones"]}};
  // Compared as text, not as parsed JSON, so an extra field, another key order or other spacing
  // fails.
  EXPECT_EQ(brut.corps, attendu.dump());
  EXPECT_EQ(brut.tete.find("Content-Encoding"), std::string::npos);
  EXPECT_EQ(entete(brut, "Content-Length"), std::to_string(brut.corps.size()));
  EXPECT_EQ(entete(brut, "Content-Type"), "application/json; charset=utf-8");
  // Present on the plain answer too, so that a cache keeps the two codings apart.
  EXPECT_EQ(entete(brut, "Vary"), "Accept-Encoding");

  struct Cas {
    // A quality of 0 refuses a coding and a higher one accepts it. The star covers gzip unless
    // gzip is named with 0, so "gzip;q=0, *" gives the plain body.
    const char* codages;
    bool gzip;
  } cas[] = {
      {"gzip, deflate", true}, {"br;q=1, gzip;q=0.5", true}, {"*", true},         {"gzip;q=0", false},
      {"deflate, br", false},  {"gzip;q=0, *", false},       {"identity", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.codages);
    auto reponse = snapshot(awa, "", c.codages);
    ASSERT_EQ(reponse.statut, 200);
    EXPECT_EQ(entete(reponse, "Vary"), "Accept-Encoding");
    EXPECT_EQ(entete(reponse, "Content-Length"), std::to_string(reponse.corps.size()));
    // The coding does not enter the validator, so a reader can change its accepted codings and
    // still get a 304.
    EXPECT_EQ(entete(reponse, "ETag"), entete(brut, "ETag"));
    verifierCodage(reponse, brut, c.gzip);
  }
  // A validator with gzip accepted: still 304, nothing to inflate.
  auto inchange = snapshot(awa, entete(brut, "ETag"), "gzip");
  EXPECT_EQ(inchange.statut, 304);
  EXPECT_EQ(inchange.corps, "");

  // After a change the gzip answer follows it, and still inflates to the identity answer.
  ASSERT_EQ(appeler("POST", "/api/wifi/mutate", upsert("op-g", "r3"), gestion).statut, 200);
  // The old validator no longer matches once r3 is accepted, even though the owner has not pulled
  // or published in between.
  auto apres = snapshot(awa, entete(brut, "ETag"), "gzip");
  ASSERT_EQ(apres.statut, 200);
  EXPECT_EQ(inflerGzip(apres.corps), snapshot(awa).corps);
}

TEST_F(Sobriete, CodagesDesFichiers) {
  struct Cas {
    const char* chemin;
    // An empty string means that no Accept-Encoding header is sent.
    const char* codages;
    bool gzip;
  } cas[] = {
      {"/assets/grand.js", "gzip, deflate", true},
      {"/assets/grand.js", "gzip;q=0", false},
      {"/assets/grand.js", "", false},
      {"/assets/grand.js", "br", false},
      // Too small for gzip to gain anything: sent as it is.
      {"/", "gzip", false},
      {"/rejoindre-equipe?invite=123456", "gzip", false},
      {"/assets/app.js", "gzip", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.chemin) + " " + c.codages);
    // Plain reference read again for each row, against which the coded answer is compared.
    auto brut = lire(c.chemin, "", "");
    auto reponse = lire(c.chemin, "", c.codages[0] ? std::string("Accept-Encoding: ") + c.codages + "\r\n" : "");
    ASSERT_EQ(brut.statut, 200);
    ASSERT_EQ(reponse.statut, 200);
    EXPECT_EQ(entete(reponse, "Content-Type"), entete(brut, "Content-Type"));
    EXPECT_EQ(entete(reponse, "Content-Length"), std::to_string(reponse.corps.size()));
    // Expected even for files that are too small to be compressed.
    EXPECT_EQ(entete(reponse, "Vary"), "Accept-Encoding");
    verifierCodage(reponse, brut, c.gzip);
  }
  // The former answers, for readers without the header.
  EXPECT_EQ(lire("/", "", "").corps,
            "<html><head><meta name=\"talven-wifi-host\" content=\"1\" /></head><body>app</body></html>");
  EXPECT_EQ(lire("/assets/app.js", "", "").corps, "console.log('app')");
  EXPECT_EQ(lire("/assets/grand.js", "", "").corps, kGrandScript);
  // Errors stay as they were, compressed or not.
  auto absent = lire("/absent.js", "", "Accept-Encoding: gzip\r\n");
  // The request accepts gzip, but the error keeps its status and its plain body.
  EXPECT_EQ(absent.statut, 404);
  EXPECT_EQ(absent.corps, "Not Found");
}

}  // namespace
}  // namespace talven::lan::test
