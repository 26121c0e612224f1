// Every endpoint over loopback: success, each refusal of the failure table, the referee rules.
#include "serveur_fixture.h"

#include "lan/api.h"

#include <fstream>

namespace talven::lan::test {
namespace {

struct Attendu {
  int statut;
  json corps;  // compared whole
};

// EXPECT rather than ASSERT, so a wrong status does not hide a wrong body; the raw body is printed
// with either failure. Key order does not matter, but an extra or missing field fails.
void verifier(const ReponseHttp& reponse, const Attendu& attendu) {
  EXPECT_EQ(reponse.statut, attendu.statut) << reponse.corps;
  EXPECT_EQ(reponse.json(), attendu.corps) << reponse.corps;
}

json refus(const char* message) { return {{"ok", false}, {"erreur", message}}; }

TEST_F(ServeurLan, Sel) {
  demarrer();
  // The second row decodes to two spaces, AWA and a space, and must still find awa: identifiers
  // are trimmed and case is ignored. In the third row the first identifiant wins over the second.
  // A request without the parameter is answered like an unknown identifier.
  struct Cas {
    const char* requete;
    Attendu attendu;
  } cas[] = {
      {"identifiant=awa",
       {200, {{"ok", true}, {"sel_hex", "s2"}, {"a_mot_de_passe", false}, {"premier_acces", false}}}},
      {"identifiant=+%20AWA%20",
       {200, {{"ok", true}, {"sel_hex", "s2"}, {"a_mot_de_passe", false}, {"premier_acces", false}}}},
      {"x=1&identifiant=gestion&identifiant=awa",
       {200, {{"ok", true}, {"sel_hex", "s1"}, {"a_mot_de_passe", true}, {"premier_acces", false}}}},
      {"identifiant=nouveau",
       {200, {{"ok", true}, {"sel_hex", "s5"}, {"a_mot_de_passe", false}, {"premier_acces", true}}}},
      {"identifiant=lire", {200, {{"ok", true}, {"sel_hex", ""}, {"a_mot_de_passe", false}, {"premier_acces", false}}}},
      {"identifiant=inconnu", {404, refus("Identifiant collaborateur introuvable sur l'appareil maître.")}},
      {"", {404, refus("Identifiant collaborateur introuvable sur l'appareil maître.")}},
      {"identifiant=parti", {403, refus("Ce compte a été révoqué par le Propriétaire.")}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.requete);
    verifier(appeler("GET", std::string("/api/wifi/salt?") + c.requete), c.attendu);
  }
}

// The rows share one server and run in order. INV-A is joined twice with the same answer, so
// joining reserves an invitation without consuming it. Codes are trimmed but keep their case,
// unlike identifiers: inv-a is not found. A code that is a number instead of text gets the same
// 404, not a separate error.
TEST_F(ServeurLan, Rejoindre) {
  demarrer();
  json awa = {{"ok", true},          {"identifiant", "awa"},   {"nom_complet", "Awa Diallo"},
              {"role", "operateur"}, {"premier_acces", false}, {"a_mot_de_passe", false},
              {"sel_hex", "s2"}};
  json nouveau = {{"ok", true},          {"identifiant", "nouveau"}, {"nom_complet", ""},
                  {"role", "operateur"}, {"premier_acces", true},    {"a_mot_de_passe", false},
                  {"sel_hex", "s5"}};
  struct Cas {
    json corps;
    Attendu attendu;
  } cas[] = {
      {{{"code", " INV-A "}, {"device_label", "Tél"}}, {200, nouveau}},
      {{{"code", "INV-A"}}, {200, nouveau}},
      {{{"code", "INV-N"}}, {200, awa}},
      {{{"code", "inv-a"}}, {404, refus("Code d'invitation introuvable sur l'appareil maître.")}},
      {{{"code", 12}}, {404, refus("Code d'invitation introuvable sur l'appareil maître.")}},
      {{{"code", "INV-C"}}, {400, refus("Cette invitation a déjà été utilisée.")}},
      {{{"code", "INV-X"}}, {400, refus("Cette invitation a été annulée.")}},
      {{{"code", "INV-E"}},
       {400, refus("Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.")}},
      {{{"code", "INV-O"}}, {404, refus("Compte collaborateur associé introuvable.")}},
      {{{"code", "INV-R"}}, {403, refus("Ce compte collaborateur a été révoqué.")}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.corps.dump());
    verifier(appeler("POST", "/api/wifi/rejoindre", c.corps), c.attendu);
  }
  // Pulled after the loop so that it reflects the joins and refusals above. Positions 0 and 3
  // count within the pulled list.
  auto tire = commande("tirer_mutations_wifi");
  EXPECT_EQ(tire["invitations_maj"][0]["statut"], "reservee");
  EXPECT_EQ(tire["invitations_maj"][3]["statut"], "expiree");

  // Joined but expired later: the invitation's own time decides.
  horloge = T0 + 900001;
  // Fifteen minutes are 900,000 ms, so the clock now stands one millisecond past that span from
  // T0.
  verifier(appeler("POST", "/api/wifi/rejoindre", {{"code", "INV-A"}}),
           {400, refus("Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.")});
}

// The rows also fix the order of the checks. With the right PIN but no password digest, gestion is
// told that the password is wrong, so the PIN is checked first. p2x starts with awa's digest p2
// and must still fail: the comparison covers the whole text. A missing digest is answered like a
// wrong one.
TEST_F(ServeurLan, ConnexionRefus) {
  demarrer();
  // Both first-access rows give the right PIN but lack new credentials. The second sends a new
  // salt and a new PIN digest and is still refused, because nouveau_mdp_hash_hex is absent.
  const char* premierAcces = "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) "
                             "et votre nouveau PIN à 6 chiffres.";
  struct Cas {
    json corps;
    Attendu attendu;
  } cas[] = {
      {{{"identifiant", "inconnu"}, {"pin_hash_hex", "p2"}},
       {401, refus("Identifiant introuvable sur l'appareil maître.")}},
      {{{"identifiant", "parti"}, {"pin_hash_hex", "p4"}},
       {403, refus("Ce compte collaborateur a été révoqué par le Propriétaire.")}},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "p3"}}, {401, refus("Code PIN incorrect.")}},
      {{{"identifiant", "awa"}, {"pin_hash_hex", ""}}, {401, refus("Code PIN incorrect.")}},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "p2x"}}, {401, refus("Code PIN incorrect.")}},
      {{{"identifiant", "awa"}}, {401, refus("Code PIN incorrect.")}},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", "p1"}}, {401, refus("Mot de passe incorrect.")}},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", "p1"}, {"mot_de_passe_hash_hex", "m2"}},
       {401, refus("Mot de passe incorrect.")}},
      {{{"identifiant", "nouveau"}, {"pin_hash_hex", "p5"}, {"code_invite", "INV-A"}}, {400, refus(premierAcces)}},
      {{{"identifiant", "nouveau"}, {"pin_hash_hex", "p5"}, {"nouveau_sel_hex", "a"}, {"nouveau_pin_hash_hex", "b"}},
       {400, refus(premierAcces)}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.corps.dump());
    verifier(appeler("POST", "/api/wifi/login", c.corps), c.attendu);
  }
  // The refused first access left the invitation unconsumed.
  EXPECT_EQ(appeler("POST", "/api/wifi/rejoindre", {{"code", "INV-A"}}).statut, 200);
  // No refused login may leave a session behind.
  EXPECT_EQ(commande("etat_serveur_wifi")["sessions"], json::array());
}

TEST_F(ServeurLan, ConnexionReussieEtPremierAcces) {
  demarrer();
  // The identifier arrives padded and in capitals, and the label is longer than the 80 characters
  // the session is expected to keep.
  auto reponse = appeler("POST", "/api/wifi/login",
                         {{"identifiant", " GESTION "},
                          {"pin_hash_hex", "p1"},
                          {"mot_de_passe_hash_hex", "m1"},
                          {"device_label", std::string(100, 'e') + "é"}});
  ASSERT_EQ(reponse.statut, 200) << reponse.corps;
  auto corps = reponse.json();
  // Compared whole, so a salt or digest slipping into the account sent to the client would fail
  // here.
  EXPECT_EQ(corps["compte"], json({{"id", "c1"},
                                   {"identifiant", "gestion"},
                                   {"nom_complet", "Gé Stion"},
                                   {"role", "gestionnaire"},
                                   {"actif", true}}));
  EXPECT_EQ(corps["structure"], json({{"nomOrganisme", "Atelier Test"}}));
  EXPECT_EQ(corps["revision"], 2);
  auto jeton = corps["token"].get<std::string>();
  // 64 lowercase hexadecimal digits, which encode 32 bytes.
  EXPECT_EQ(jeton.size(), 64u);
  EXPECT_EQ(jeton.find_first_not_of("0123456789abcdef"), std::string::npos);
  auto session = commande("etat_serveur_wifi")["sessions"][0];
  // The session lasts 24 hours from its creation: 24 * 3,600 * 1,000 = 86,400,000 ms. Creation and
  // last activity are both T0 because the test clock has not moved.
  EXPECT_EQ(session, json({{"token", jeton},
                           {"compte_id", "c1"},
                           {"identifiant", "gestion"},
                           {"nom_complet", "Gé Stion"},
                           {"role", "gestionnaire"},
                           {"device_label", std::string(80, 'e')},
                           {"cree_le_ms", T0},
                           {"derniere_activite_ms", T0},
                           {"expire_le_ms", T0 + 86400000},
                           {"revoquee", false}}));

  // Join, then first access with the invitation code: new digests stored, invitation consumed.
  ASSERT_EQ(appeler("POST", "/api/wifi/rejoindre", {{"code", "INV-A"}}).statut, 200);
  // A first access needs the new salt, the new PIN digest and the new password digest together;
  // the refused cases in ConnexionRefus lack at least one of them. The label is a number on
  // purpose, to reach the default label checked below.
  auto premier = appeler("POST", "/api/wifi/login",
                         {{"identifiant", "nouveau"},
                          {"pin_hash_hex", "p5"},
                          {"code_invite", "INV-A"},
                          {"device_label", 5},
                          {"nouveau_sel_hex", "ns"},
                          {"nouveau_pin_hash_hex", "np"},
                          {"nouveau_mdp_hash_hex", "nm"}});
  ASSERT_EQ(premier.statut, 200) << premier.corps;
  EXPECT_EQ(premier.json()["compte"], json({{"id", "c5"},
                                            {"identifiant", "nouveau"},
                                            {"role", "operateur"},
                                            {"actif", true},
                                            {"premier_acces", false}}));
  // Sessions are listed in order of creation: 0 is the gestion login above, 1 is this one.
  EXPECT_EQ(commande("etat_serveur_wifi")["sessions"][1]["device_label"], "Appareil collaborateur");
  verifier(appeler("POST", "/api/wifi/rejoindre", {{"code", "INV-A"}}),
           {400, refus("Cette invitation a déjà été utilisée.")});
  // The old PIN no longer opens; the new digests do, and ask for nothing more.
  verifier(appeler("POST", "/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "p5"}}),
           {401, refus("Code PIN incorrect.")});
  // The new PIN alone is no longer enough, because the first access also gave the account a
  // password.
  verifier(appeler("POST", "/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "np"}}),
           {401, refus("Mot de passe incorrect.")});
  EXPECT_EQ(appeler("POST", "/api/wifi/login",
                    {{"identifiant", "nouveau"}, {"pin_hash_hex", "np"}, {"mot_de_passe_hash_hex", "nm"}})
                .statut,
            200);
  // Before the owner pulls, a snapshot does not bring the old credentials back.
  commande("maj_snapshot_wifi", {{"snapshotJson", snapshotDeTest().dump()}});
  // The salt must still be ns, the one set at first access, and not the s5 that the test snapshot
  // gives this account.
  EXPECT_EQ(appeler("GET", "/api/wifi/salt?identifiant=nouveau").json()["sel_hex"], "ns");
}

// Follows the failure count of one account across a reset, a pause and a second pause, moving only
// the test clock.
TEST_F(ServeurLan, PauseApresCentEchecsConsecutifs) {
  demarrer();
  const json mauvais = {{"identifiant", "patron"}, {"pin_hash_hex", "000000"}};
  const json bon = {{"identifiant", "patron"}, {"pin_hash_hex", "p0"}};
  // Stops one short of the limit. If the correct login below did not reset the count, the first
  // wrong guess of the next loop would be the hundredth, and the second would get 403 instead of
  // 401.
  for (int i = 0; i < 99; ++i) ASSERT_EQ(appeler("POST", "/api/wifi/login", mauvais).statut, 401) << i;
  // A correct login resets the count.
  EXPECT_EQ(appeler("POST", "/api/wifi/login", bon).statut, 200);
  // The hundredth failure itself is still answered with 401; the pause shows from the next attempt
  // on.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(appeler("POST", "/api/wifi/login", mauvais).statut, 401) << i;
  // The same answer is expected for a right and a wrong PIN, so a paused account does not reveal
  // whether a guess was correct.
  auto pause = json({{"ok", false}, {"erreur", std::string(kMessagePause)}});
  verifier(appeler("POST", "/api/wifi/login", bon), {403, pause});
  verifier(appeler("POST", "/api/wifi/login", mauvais), {403, pause});
  // Another account is not paused.
  EXPECT_EQ(appeler("POST", "/api/wifi/login", {{"identifiant", "awa"}, {"pin_hash_hex", "p2"}}).statut, 200);
  horloge = T0 + kPauseConnexionMs - 1;
  // Last millisecond of the pause. The refused attempts must not prolong it: the next check finds
  // it over exactly kPauseConnexionMs after T0.
  verifier(appeler("POST", "/api/wifi/login", bon), {403, pause});
  // After the pause one more wrong guess pauses again at once.
  horloge = T0 + kPauseConnexionMs;
  // The 401 shows that the pause has ended. Its end does not clear the count, so this single
  // failure starts a second pause at T0 + kPauseConnexionMs.
  EXPECT_EQ(appeler("POST", "/api/wifi/login", mauvais).statut, 401);
  verifier(appeler("POST", "/api/wifi/login", bon), {403, pause});
  horloge = T0 + 2 * kPauseConnexionMs;
  // The second pause ends at T0 + 2 * kPauseConnexionMs. This correct login clears the count,
  // which is why the wrong guess that follows does not block the login after it.
  EXPECT_EQ(appeler("POST", "/api/wifi/login", bon).statut, 200);
  EXPECT_EQ(appeler("POST", "/api/wifi/login", mauvais).statut, 401);
  EXPECT_EQ(appeler("POST", "/api/wifi/login", bon).statut, 200);
}

TEST_F(ServeurLan, LectureDuSnapshotEtSessions) {
  demarrer();
  auto jeton = connecter("lire", "p3");
  auto reponse = appeler("GET", "/api/wifi/snapshot", nullptr, jeton);
  ASSERT_EQ(reponse.statut, 200) << reponse.corps;
  // Checks the raw text rather than parsed JSON, so the key order and the absence of spaces are
  // part of what is tested.
  EXPECT_TRUE(reponse.corps.starts_with(
      R"({"compte":{"actif":true,"id":"c3","identifiant":"lire","role":"lecteur"},"ok":true,"revision":2,"structure":{"nomOrganisme":"Atelier Test"},"tables":{"reparations_atelier":[{"client":"A",)"))
      << reponse.corps;
  EXPECT_EQ(reponse.json()["tombstones"].size(), 1u);
  EXPECT_EQ(reponse.json().dump(), reponse.corps);  // compact and ordered like the DOM's own output

  struct Cas {
    const char* nom;
    std::string jeton;
    // Milliseconds added to T0, not to the previous row.
    std::uint64_t decalage;
    const char* message;  // empty: 200
  } cas[] = {
      {"sans jeton", "", 0, "Jeton de session manquant."},
      {"jeton inconnu", std::string(64, '0'), 0, "Session inconnue ou expirée."},
      {"exactement 300 000 ms après", jeton, 300000, ""},
      {"encore 300 000 ms après", jeton, 600000, ""},
      {"300 001 ms après", jeton, 900001, "Session expirée après 5 minutes d'inactivité."},
      {"ensuite révoquée", jeton, 900001, "Session révoquée par le Propriétaire."},
  };
  // The order of the rows matters, because each accepted read renews the session. The read at
  // 300,000 makes the one at 600,000 exactly 300,000 ms old, still allowed. At 900,001 the gap is
  // 300,001 and the session expires. That expiry also revokes it, so the same token at the same
  // time then gets the revocation message.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    horloge = T0 + c.decalage;
    auto r = appeler("GET", "/api/wifi/snapshot", nullptr, c.jeton);
    if (*c.message == '\0') {
      EXPECT_EQ(r.statut, 200) << r.corps;
    } else {
      verifier(r, {401, refus(c.message)});
    }
  }
}

TEST_F(ServeurLan, ExpirationDe24HeuresEtRevocationParSnapshot) {
  demarrer();
  // Used every four minutes (driven directly: hundreds of round trips prove nothing more).
  auto jeton2 = connecter("awa", "p2");
  // 86,400,000 / 240,000 = 360 steps, the last one landing exactly on the 24-hour mark. Each gap
  // stays below the five-minute idle limit.
  for (std::uint64_t t = T0 + 240000; t <= T0 + 86400000; t += 240000) {
    horloge = t;
    // The test changes the session list directly, so it must hold the lock that guards the shared
    // state.
    std::lock_guard verrou(runtime->partage().verrou);
    for (auto& s : runtime->partage().etat.sessions)
      if (s["token"] == jeton2) s["derniere_activite_ms"] = t;
  }
  // Only 1 ms after the last activity, so inactivity cannot be the cause: the 24-hour limit alone
  // explains the refusal.
  horloge = T0 + 86400001;
  verifier(appeler("GET", "/api/wifi/snapshot", nullptr, jeton2),
           {401, refus("Session expirée (durée maximale de 24 heures atteinte).")});

  // Back to T0 for a fresh session, so that neither time limit can be the reason for the next
  // refusal.
  horloge = T0;
  auto jeton3 = connecter("awa", "p2");
  auto snapshot = snapshotDeTest();
  // Relies on the order of accounts in snapshotDeTest: this entry has to be awa's for her session
  // to be revoked.
  snapshot["comptes"][2]["actif"] = false;
  commande("maj_snapshot_wifi", {{"snapshotJson", snapshot.dump()}});
  // Deactivating an account reaches sessions already open; they do not run on until they expire.
  verifier(appeler("GET", "/api/wifi/snapshot", nullptr, jeton3),
           {401, refus("Session révoquée par le Propriétaire.")});
}

TEST_F(ServeurLan, DeconnexionRevoqueEtEcritLeFichier) {
  demarrer();
  auto jeton = connecter("awa", "p2");
  verifier(appeler("POST", "/api/wifi/logout", nullptr, jeton), {200, {{"ok", true}}});
  // Logging out without a token is accepted too, so a client may repeat it harmlessly.
  verifier(appeler("POST", "/api/wifi/logout"), {200, {{"ok", true}}});
  // The token is answered as revoked and not as unknown, which means the session is marked rather
  // than removed.
  verifier(appeler("GET", "/api/wifi/snapshot", nullptr, jeton), {401, refus("Session révoquée par le Propriétaire.")});
  // The file is opened only after this wait, since the check below needs the revocation to be on
  // disk.
  runtime->attendreEtatEcrit();
  std::ifstream flux(donnees.fichierEtat("com.talven.atelier_mobile"));
  auto fichier = json::parse(flux);
  EXPECT_EQ(fichier["sessions"][0]["revoquee"], true);
}

}  // namespace
}  // namespace talven::lan::test
