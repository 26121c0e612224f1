// Session rules at the exact millisecond, tokens and constant-time comparison.
#include "lan/sessions.h"

#include <gtest/gtest.h>

#include <set>

namespace talven::lan {
namespace {

// Every test passes the time in as a number, so limits are checked to the exact millisecond
// without waiting. The value is far above zero, so T0 - 1000 does not wrap in unsigned arithmetic.
constexpr std::uint64_t T0 = 1'700'000'000'000;

// One account and one session that belongs to it, created and last used at T0. The two are tied by
// compte_id "c1", so a case that empties or changes the accounts affects this session.
EtatLan etatAvecSession(bool actif = true) {
  EtatLan etat;
  etat.comptes = json::array({{{"id", "c1"}, {"identifiant", "awa"}, {"actif", actif}}});
  etat.sessions = json::array({{{"token", std::string(64, 'a')},
                                {"compte_id", "c1"},
                                {"identifiant", "awa"},
                                {"role", "operateur"},
                                {"cree_le_ms", T0},
                                {"derniere_activite_ms", T0},
                                {"expire_le_ms", T0 + kDureeSessionMs},
                                {"revoquee", false}}});
  return etat;
}

// Must stay equal to the token stored by etatAvecSession, or the cases meant to reach the later
// checks would all stop at the unknown session.
const std::string kJeton(64, 'a');

TEST(ValiderSession, Refus) {
  struct Cas {
    const char* nom;
    // Changes the fresh state before the call; nullptr leaves it as built.
    std::function<void(EtatLan&)> preparer;
    std::string jeton;
    // The row at T0 - 1000 has a last activity later than now. A plain unsigned difference would
    // wrap to a huge idle time, yet the session must be accepted.
    std::uint64_t maintenant;
    const char* message;  // empty: accepted
    // Expected flag on the first stored session after the call. Expiry, inactivity and an inactive
    // account leave the session revoked, while an unknown token or a missing account leaves it
    // untouched.
    bool revoqueeApres;
  } cas[] = {
      {"jeton vide", nullptr, "", T0, "Jeton de session manquant.", false},
      {"jeton inconnu", nullptr, std::string(64, 'b'), T0, "Session inconnue ou expirée.", false},
      {"préfixe du jeton", nullptr, std::string(63, 'a'), T0, "Session inconnue ou expirée.", false},
      {"inactive exactement 300 000 ms", nullptr, kJeton, T0 + 300000, "", false},
      {"inactive 300 001 ms", nullptr, kJeton, T0 + 300001, "Session expirée après 5 minutes d'inactivité.", true},
      {"révoquée", [](EtatLan& e) { e.sessions[0]["revoquee"] = true; }, kJeton, T0,
       "Session révoquée par le Propriétaire.", true},
      {"expire_le_ms absent", [](EtatLan& e) { e.sessions[0].erase("expire_le_ms"); }, kJeton, T0,
       "Session expirée (durée maximale de 24 heures atteinte).", true},
      {"expire_le_ms négatif", [](EtatLan& e) { e.sessions[0]["expire_le_ms"] = -5; }, kJeton, T0,
       "Session expirée (durée maximale de 24 heures atteinte).", true},
      {"sans activité connue", [](EtatLan& e) { e.sessions[0].erase("derniere_activite_ms"); }, kJeton, T0,
       "Session expirée après 5 minutes d'inactivité.", true},
      {"horloge en arrière", nullptr, kJeton, T0 - 1000, "", false},
      {"compte absent", [](EtatLan& e) { e.comptes = json::array(); }, kJeton, T0, "Compte collaborateur introuvable.",
       false},
      {"compte inactif", [](EtatLan& e) { e.comptes[0]["actif"] = false; }, kJeton, T0,
       "Ce compte a été révoqué par le Propriétaire.", true},
      {"compte actif non booléen", [](EtatLan& e) { e.comptes[0]["actif"] = 1; }, kJeton, T0,
       "Ce compte a été révoqué par le Propriétaire.", true},
      {"le premier de deux doublons décide",
       [](EtatLan& e) {
         // Copied before the flag is set, so the second entry is still valid. A search that went
         // on past the revoked first entry would accept the token and fail the case.
         auto doublon = e.sessions[0];
         e.sessions[0]["revoquee"] = true;
         e.sessions.push_back(doublon);
       },
       kJeton, T0, "Session révoquée par le Propriétaire.", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Rebuilt for each row because validerSession writes to the state it is given.
    auto etat = etatAvecSession();
    if (c.preparer) c.preparer(etat);
    auto resultat = validerSession(etat, c.jeton, c.maintenant);
    EXPECT_EQ(resultat.ok, std::string(c.message).empty());
    EXPECT_EQ(resultat.message, c.message);
    EXPECT_EQ(vrai(etat.sessions[0], "revoquee"), c.revoqueeApres);
    if (resultat.ok) {
      // An accepted call stores now as the last activity, even when now is earlier: the row at T0
      // - 1000 expects exactly that value.
      EXPECT_EQ(etat.sessions[0]["derniere_activite_ms"], c.maintenant);
      EXPECT_EQ(resultat.compte["id"], "c1");
    }
  }
}

// A use every minute keeps the inactivity rule from firing, so only the maximum duration can end
// the session.
TEST(ValiderSession, UsageChaqueMinuteNeDepassePas24Heures) {
  auto etat = etatAvecSession();
  std::uint64_t t = T0;
  // The last accepted use falls at most two minutes before the late call below, well under the 300
  // 000 ms of inactivity.
  for (; t + 60000 <= T0 + kDureeSessionMs; t += 60000) ASSERT_TRUE(validerSession(etat, kJeton, t).ok) << t - T0;
  auto tard = validerSession(etat, kJeton, T0 + kDureeSessionMs + 1);
  EXPECT_EQ(tard.message, "Session expirée (durée maximale de 24 heures atteinte).");
  // Once expired it stays so.
  EXPECT_EQ(validerSession(etat, kJeton, T0 + 10).message, "Session révoquée par le Propriétaire.");
}

// The second session is revoked from the start and must not count, so the expected size is 1 or 0.
TEST(SessionsActives, SeulesLesVivantes) {
  auto etat = etatAvecSession();
  auto autre = etat.sessions[0];
  autre["token"] = std::string(64, 'c');
  autre["revoquee"] = true;
  etat.sessions.push_back(autre);
  struct Cas {
    // The edge matches validerSession: idle for 300 000 ms still counts, 300 001 does not.
    std::uint64_t maintenant;
    std::size_t attendues;
  } cas[] = {{T0, 1}, {T0 + 300000, 1}, {T0 + 300001, 0}, {T0 - 5, 1}};
  // The rows share one state. The last one goes back before the expired one and still expects 1,
  // so counting must not revoke anything.
  for (const auto& c : cas) {
    // For T0 - 5 the unsigned difference wraps, so that label reads 18446744073709551611.
    SCOPED_TRACE(c.maintenant - T0);
    EXPECT_EQ(sessionsActives(etat, c.maintenant).size(), c.attendues);
  }
  etat.sessions[0]["expire_le_ms"] = T0;
  EXPECT_EQ(sessionsActives(etat, T0).size(), 0u);  // expiry must lie after now
}

TEST(Jetons, HexMinusculeAleatoireEtEchecDeLaSource) {
  std::set<std::string> vus;
  for (int i = 0; i < 200; ++i) {
    auto jeton = nouveauJeton(platform::octetsAleatoires);
    ASSERT_TRUE(jeton);
    ASSERT_EQ(jeton->size(), 64u);
    EXPECT_EQ(jeton->find_first_not_of("0123456789abcdef"), std::string::npos) << *jeton;
    // insert reports false for a value already in the set, so a repeated token fails here.
    EXPECT_TRUE(vus.insert(*jeton).second);
  }
  // When the random source reports failure there must be no token at all, rather than one made
  // from an unfilled buffer.
  EXPECT_FALSE(nouveauJeton([](std::span<unsigned char>) { return false; }));
  auto fixe = nouveauJeton([](std::span<unsigned char> o) {
    for (std::size_t i = 0; i < o.size(); ++i) o[i] = static_cast<unsigned char>(i * 8 + 15);
    return true;
  });
  // The first bytes are 15, 23, 31 and 39, which give 0f, 17, 1f and 27; the leading zero of 0f
  // must be kept.
  EXPECT_EQ(fixe->substr(0, 8), "0f171f27");
}

// Covers a difference at the first and at the last character, unequal lengths and two empty
// strings. Only the result is checked, not the time taken.
TEST(Jetons, ComparaisonEntiere) {
  struct Cas {
    const char* a;
    const char* b;
    bool egaux;
  } cas[] = {{"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false}, {"", "", true}, {"xbc", "abc", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    EXPECT_EQ(egauxTempsConstant(c.a, c.b), c.egaux);
  }
}

TEST(Revocation, ParJetonEtParSnapshot) {
  auto etat = etatAvecSession();
  // An empty token must match nothing, so the session stays as it was.
  revoquerJeton(etat, "");
  EXPECT_FALSE(vrai(etat.sessions[0], "revoquee"));
  revoquerJeton(etat, kJeton);
  EXPECT_TRUE(vrai(etat.sessions[0], "revoquee"));

  struct Cas {
    const char* nom;
    // The whole account list of the snapshot. In the last row c1 is not in it, which counts as
    // deleted and revokes its session.
    json comptes;
    bool revoquee;
  } cas[] = {
      {"compte toujours actif", json::array({{{"id", "c1"}, {"actif", true}}}), false},
      {"compte désactivé", json::array({{{"id", "c1"}, {"actif", false}}}), true},
      {"compte supprimé", json::array({{{"id", "c2"}, {"actif", true}}}), true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto e = etatAvecSession();
    appliquerSnapshot(e, preparerSnapshot(json{{"comptes", c.comptes}}));
    EXPECT_EQ(vrai(e.sessions[0], "revoquee"), c.revoquee);
    // Reactivating the account afterwards does not bring the session back.
    appliquerSnapshot(e, preparerSnapshot(json{{"comptes", json::array({{{"id", "c1"}, {"actif", true}}})}}));
    // The account is active again in every row, so a refusal here can only come from the flag left
    // on the session.
    EXPECT_EQ(validerSession(e, kJeton, T0).ok, !c.revoquee);
  }
}

}  // namespace
}  // namespace talven::lan
