/*
 * Decides whether a token still opens a session, and lists or revokes sessions. The sessions and
 * accounts are JSON values inside EtatLan, changed in place; no function here takes a lock, and
 * the current time comes from the caller. Revocation is a flag on the session, not a removal:
 * validerSession sets it when it finds a session expired, idle or tied to an inactive account, and
 * later checks stop at that flag.
 */
#include "lan/sessions.h"

#include <array>

namespace talven::lan {
namespace {

// Without a recorded activity the session counts as idle since time zero. If the clock went back,
// the result is 0 instead of a huge unsigned difference.
std::uint64_t inactivite(const json& session, std::uint64_t maintenant) {
  auto derniere = entier(session, "derniere_activite_ms");
  if (!derniere) return maintenant;
  return maintenant > *derniere ? maintenant - *derniere : 0;
}

bool jetonCorrespond(const json& session, std::string_view jeton) {
  if (!estTexte(session, "token")) return false;
  const auto& sien = session.at("token").get_ref<const std::string&>();
  // An empty stored token matches nothing, not even an empty argument.
  return !sien.empty() && egauxTempsConstant(sien, jeton);
}

// Returns the first match, as a pointer into etat.comptes that is valid only while that list is
// unchanged.
const json* compteParId(const EtatLan& etat, const std::string& id) {
  for (const auto& compte : etat.comptes)
    if (compte.is_object() && estTexte(compte, "id") && compte.at("id").get_ref<const std::string&>() == id)
      return &compte;
  return nullptr;
}

}  // namespace

bool egauxTempsConstant(std::string_view a, std::string_view b) {
  // Equal lengths keep a[i] and b[i] both in range below.
  if (a.size() != b.size()) return false;
  // Differences accumulate: one unequal pair, such as 0x61 and 0x63 giving 0x02, leaves a bit set
  // to the end. volatile keeps the compiler from cutting the loop short.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::optional<std::string> nouveauJeton(const SourceAleatoire& aleatoire) {
  std::array<unsigned char, 32> octets{};
  // Without a source, or when it fails, there is no token at all, so the initial zeros are never
  // used as one.
  if (!aleatoire || !aleatoire(octets)) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string jeton;
  jeton.reserve(64);
  for (auto o : octets) {
    // High half first: the byte 0xA7 becomes "a7", and 32 bytes give 64 digits.
    jeton.push_back(kHex[o >> 4]);
    jeton.push_back(kHex[o & 0x0F]);
  }
  return jeton;
}

// May change etat even when it refuses, since some refusals mark the session revoked. The position
// returned is an index into etat.sessions, good only until that list changes.
SessionValidee validerSession(EtatLan& etat, std::string_view jeton, std::uint64_t maintenant) {
  SessionValidee resultat;
  if (jeton.empty()) {
    resultat.message = "Jeton de session manquant.";
    return resultat;
  }
  std::size_t position = 0;
  json* session = nullptr;
  for (; position < etat.sessions.size(); ++position) {
    if (jetonCorrespond(etat.sessions[position], jeton)) {
      session = &etat.sessions[position];
      break;
    }
  }
  if (!session) {
    resultat.message = "Session inconnue ou expirée.";
    return resultat;
  }
  if (vrai(*session, "revoquee")) {
    resultat.message = "Session révoquée par le Propriétaire.";
    return resultat;
  }
  auto expire = entier(*session, "expire_le_ms");
  // A session without a readable expiry is treated as expired.
  if (!expire || *expire < maintenant) {
    (*session)["revoquee"] = true;
    resultat.message = "Session expirée (durée maximale de 24 heures atteinte).";
    return resultat;
  }
  // Exactly 300000 ms of inactivity still passes; 300001 does not.
  if (inactivite(*session, maintenant) > kInactiviteMaxMs) {
    (*session)["revoquee"] = true;
    resultat.message = "Session expirée après 5 minutes d'inactivité.";
    return resultat;
  }
  const json* compte = compteParId(etat, texte(*session, "compte_id"));
  if (!compte) {
    resultat.message = "Compte collaborateur introuvable.";
    return resultat;
  }
  if (!vrai(*compte, "actif")) {
    (*session)["revoquee"] = true;
    resultat.message = "Ce compte a été révoqué par le Propriétaire.";
    return resultat;
  }
  (*session)["derniere_activite_ms"] = maintenant;
  // Only a fully accepted call restarts the inactivity period; expire_le_ms is not moved, so
  // activity cannot extend the total duration.
  resultat.ok = true;
  resultat.position = position;
  resultat.compte = *compte;
  return resultat;
}

// Read-only: expired or idle sessions are left out of the list but not marked revoked.
json sessionsActives(const EtatLan& etat, std::uint64_t maintenant) {
  json actives = json::array();
  for (const auto& session : etat.sessions) {
    if (!session.is_object() || vrai(session, "revoquee")) continue;
    auto expire = entier(session, "expire_le_ms");
    if (!expire || *expire <= maintenant) continue;
    if (inactivite(session, maintenant) > kInactiviteMaxMs) continue;
    actives.push_back(session);
  }
  return actives;
}

void revoquerJeton(EtatLan& etat, std::string_view jeton) {
  if (jeton.empty()) return;
  // Goes through the whole list, so duplicates of the token are revoked too.
  for (auto& session : etat.sessions)
    if (session.is_object() && jetonCorrespond(session, jeton)) session["revoquee"] = true;
}

void revoquerSessionsOrphelines(EtatLan& etat) {
  for (auto& session : etat.sessions) {
    if (!session.is_object()) continue;
    const json* compte = compteParId(etat, texte(session, "compte_id"));
    // The flag is only ever set here: reactivating the account later does not revive its old
    // sessions.
    if (!compte || !vrai(*compte, "actif")) session["revoquee"] = true;
  }
}

}  // namespace talven::lan
