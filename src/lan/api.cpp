/*
 * Sends a request to its endpoint according to the router's verdict, and holds the JSON helpers
 * the endpoints share. Bodies are read leniently: anything unusable becomes an empty object, so
 * endpoints deal with absent fields and not with parse errors. Answers and refusals go through one
 * serialiser.
 */
#include "lan/api.h"

#include "lan/compression.h"
#include "lan/json_limite.h"
#include "lan/statique.h"

namespace talven::lan {

Reponse reponseJson(int statut, const json& valeur) {
  Reponse reponse;
  reponse.statut = statut;
  reponse.typeContenu = kTypeJson;
  // By default `dump` throws on invalid UTF-8; `replace` puts a replacement character there, so
  // stored text cannot make an answer fail.
  reponse.corps = valeur.dump(-1, ' ', false, json::error_handler_t::replace);
  return reponse;
}

Reponse refus(int statut, std::string_view message) {
  return reponseJson(statut, {{"ok", false}, {"erreur", message}});
}

json lireCorps(std::string_view corps) {
  if (verifierProfondeur(corps)) return json::object();
  // With `false`, a syntax error gives a discarded value instead of an exception.
  auto valeur = json::parse(corps, nullptr, false);
  if (valeur.is_discarded() || !valeur.is_object()) return json::object();
  return valeur;
}

std::string valeurRequete(std::string_view requete, std::string_view cle) {
  while (true) {
    auto et = requete.find('&');
    auto partie = requete.substr(0, et);
    auto egal = partie.find('=');
    // Without "=", `egal` is npos and the whole part is the key. Looking for b in "a=1&b=2" drops
    // four characters, then returns "2".
    if (partie.substr(0, egal) == cle)
      return egal == std::string_view::npos ? std::string() : decoderPourcent(partie.substr(egal + 1));
    if (et == std::string_view::npos) return {};
    requete.remove_prefix(et + 1);
  }
}

// Works on its own copy, so the stored account keeps its digests.
json comptePublic(json compte) {
  if (compte.is_object()) {
    compte.erase("sel_hex");
    compte.erase("pin_hash_hex");
    compte.erase("mot_de_passe_hash_hex");
  }
  return compte;
}

Reponse repondre(EtatPartage& partage, const SourcesStatiques& statiques, const Requete& requete) {
  switch (router(requete.methode, requete.chemin)) {
    case Destination::Options: return reponseTexte(204, "");
    case Destination::Info: return apiInfo(partage);
    case Destination::Sel: return apiSel(partage, requete);
    case Destination::Rejoindre: return apiRejoindre(partage, requete);
    case Destination::Connexion: return apiConnexion(partage, requete);
    case Destination::Snapshot: return apiSnapshot(partage, requete);
    case Destination::Mutation: return apiMutation(partage, requete);
    case Destination::Deconnexion: return apiDeconnexion(partage, requete);
    case Destination::Statique: return servirStatique(statiques, requete.chemin, accepteGzip(requete.accepteEncodage));
    case Destination::NonPermise: break;
  }
  return reponseTexte(405, "Method Not Allowed");
}

}  // namespace talven::lan
