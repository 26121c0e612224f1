// JSON API endpoints. Each takes the state lock itself, builds its answer under it (and
// writes the state file there when needed), and returns; the caller writes to the socket.
#pragma once

#include "lan/etat.h"
#include "lan/http.h"
#include "lan/routeur.h"

namespace talven::lan {

// At most this many consecutive failed logins per account before a pause.
inline constexpr unsigned kEchecsAvantPause = 100;
inline constexpr std::uint64_t kPauseConnexionMs = 15 * 60 * 1000;
inline constexpr std::string_view kMessagePause =
    "Trop de tentatives de connexion échouées pour ce compte. Réessayez dans 15 minutes.";

Reponse reponseJson(int statut, const json& valeur);
Reponse refus(int statut, std::string_view message);

// Request bodies: invalid JSON or invalid UTF-8 reads as an empty object.
json lireCorps(std::string_view corps);
// Value of the first `cle=` part of a query, percent-decoded; empty when none.
std::string valeurRequete(std::string_view requete, std::string_view cle);
// The account without its salt and digests.
json comptePublic(json compte);

Reponse apiInfo(EtatPartage& partage);
Reponse apiSel(EtatPartage& partage, const Requete& requete);
Reponse apiRejoindre(EtatPartage& partage, const Requete& requete);
Reponse apiConnexion(EtatPartage& partage, const Requete& requete);
Reponse apiDeconnexion(EtatPartage& partage, const Requete& requete);
Reponse apiSnapshot(EtatPartage& partage, const Requete& requete);
Reponse apiMutation(EtatPartage& partage, const Requete& requete);

// Whole answer of one request (API, static page, OPTIONS or 405).
struct SourcesStatiques;
Reponse repondre(EtatPartage& partage, const SourcesStatiques& statiques, const Requete& requete);

}  // namespace talven::lan
