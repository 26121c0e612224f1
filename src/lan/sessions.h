// Collaborator sessions: creation, validation, expiry and revocation.
#pragma once

#include "lan/etat.h"

#include <optional>
#include <string>
#include <string_view>

namespace talven::lan {

inline constexpr std::uint64_t kDureeSessionMs = 86400000;
inline constexpr std::uint64_t kInactiviteMaxMs = 300000;

// Compares over the whole length whatever the first difference, so the time taken
// says nothing about how much of a token or a digest was right.
bool egauxTempsConstant(std::string_view a, std::string_view b);

// 64 lower-case hex digits from the secure random source; nothing when it fails.
std::optional<std::string> nouveauJeton(const SourceAleatoire& aleatoire);

struct SessionValidee {
  bool ok = false;
  std::size_t position = 0;
  json compte;          // copy of the session's account
  std::string message;  // French refusal (status 401)
};

SessionValidee validerSession(EtatLan& etat, std::string_view jeton, std::uint64_t maintenant);
json sessionsActives(const EtatLan& etat, std::uint64_t maintenant);
void revoquerJeton(EtatLan& etat, std::string_view jeton);
// After a snapshot replaced the accounts: revokes sessions whose account is gone or inactive.
void revoquerSessionsOrphelines(EtatLan& etat);

}  // namespace talven::lan
