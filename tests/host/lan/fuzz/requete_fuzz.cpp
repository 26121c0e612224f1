// Fuzz target: raw request bytes through the listener's own framing (fed in socket-sized
// chunks, and again in small ones that must frame the same request), then routing and
// the handlers (API on a small in-memory state, static pages on a tiny asset table). No socket.
#include "lan/api.h"
#include "lan/cadrage.h"
#include "lan/etat.h"
#include "lan/http.h"
#include "lan/statique.h"

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

using namespace talven::lan;

EtatPartage& partage() {
  static EtatPartage* p = [] {
    auto* e = new EtatPartage();
    e->horloge = [] { return std::uint64_t{1'700'000'000'000}; };
    // Fixed bytes: a token the corpus can present.
    e->aleatoire = [](std::span<unsigned char> o) {
      for (auto& b : o) b = 0xAB;
      return true;
    };
    appliquerSnapshot(e->etat, preparerSnapshot(json::parse(R"({
      "structure":{"nomOrganisme":"F"},
      "comptes":[{"id":"c1","identifiant":"awa","role":"gestionnaire","actif":true,"pin_hash_hex":"p"},
                 {"id":"c2","identifiant":"neuf","actif":true,"premier_acces":true,"pin_hash_hex":"q"}],
      "invitations":[{"code":"I","statut":"active","expire_le_ms":1,"collaborateur_id":"c1"},
                     {"code":"J","statut":"active","identifiant":"NEUF"}],
      "tables":{"t":[{"id":"1","version_enregistrement":3}],"u":{"x":1}},
      "tombstones":[]})")));
    e->etat.sessions.push_back({{"token", std::string(64, 'f')},
                                {"compte_id", "c1"},
                                {"identifiant", "awa"},
                                {"role", "gestionnaire"},
                                {"derniere_activite_ms", 1'700'000'000'000},
                                {"expire_le_ms", 1'800'000'000'000},
                                {"revoquee", false}});
    return e;
  }();
  return *p;
}

const SourcesStatiques& statiques() {
  static SourcesStatiques s{[](std::string_view c) -> std::optional<talven::assets::Asset> {
                              static const std::map<std::string, talven::assets::Asset, std::less<>> table = {
                                  {"/index.html", {"<head></head>", "text/html; charset=utf-8"}},
                                  {"/a.js", {"x", "text/javascript"}}};
                              auto it = table.find(c);
                              if (it == table.end()) return std::nullopt;
                              return it->second;
                            },
                            ""};
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No state file may be written anywhere while fuzzing.
  ::unsetenv("LOCALAPPDATA");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  return 0;
}

namespace {

// Feeds `octets` in chunks of `taille`, then ends the stream as a closing client would.
Cadreur cadrer(std::string_view octets, std::size_t taille) {
  Cadreur cadreur;
  while (!octets.empty() && cadreur.etat() == Cadrage::Suite) {
    auto morceau = octets.substr(0, taille);
    octets.remove_prefix(morceau.size());
    cadreur.ajouter(morceau);
  }
  cadreur.terminer();
  return cadreur;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  auto gros = cadrer(octets, kTailleMorceau);
  auto petit = cadrer(octets, 1 + taille % 13);
  // How bytes are split must not change the request, except at the head limit, where the
  // listener's chunk size decides how far past the limit a head may end.
  auto fin = finEntete(octets);
  bool presDeLaLimite = fin && *fin > kLimiteEntete;
  if (!presDeLaLimite && (gros.etat() != petit.etat() || gros.motif() != petit.motif())) std::abort();
  if (gros.etat() != Cadrage::Complete) return 0;
  auto requete = gros.prendre();
  if (petit.etat() == Cadrage::Complete) {
    auto autre = petit.prendre();
    if (autre.methode != requete.methode || autre.chemin != requete.chemin || autre.requete != requete.requete ||
        autre.jeton != requete.jeton || autre.longueurContenu != requete.longueurContenu ||
        autre.corps != requete.corps || autre.accepteEncodage != requete.accepteEncodage ||
        autre.siAucunCorrespond != requete.siAucunCorrespond)
      std::abort();
  }
  if (requete.longueurContenu > kLimiteCorps || requete.corps.size() > requete.longueurContenu) std::abort();
  auto reponse = repondre(partage(), statiques(), requete);
  auto tete = enteteReponse(reponse);
  if (!tete.starts_with("HTTP/1.1 ") || reponse.typeContenu.empty()) std::abort();
  // A 304 has no body; a gzip body is checked by the server tests.
  if (reponse.statut != 304 && reponse.encodage.empty() && reponse.typeContenu.starts_with("application/json") &&
      json::parse(reponse.corpsComplet(), nullptr, false).is_discarded())
    std::abort();
  return 0;
}
