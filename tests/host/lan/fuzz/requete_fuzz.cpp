// Fuzz target: raw request bytes through head parsing, body cut, routing and the handlers
// (API on a small in-memory state, static pages on a tiny asset table). No socket.
#include "lan/api.h"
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
    e->etat.sessions.push_back({{"token", std::string(64, 'f')}, {"compte_id", "c1"}, {"identifiant", "awa"},
                                {"role", "gestionnaire"}, {"derniere_activite_ms", 1'700'000'000'000},
                                {"expire_le_ms", 1'800'000'000'000}, {"revoquee", false}});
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  auto fin = finEntete(octets);
  if (!fin || *fin > kLimiteEntete + kTailleMorceau) return 0;
  auto requete = analyserEntete(octets.substr(0, *fin));
  if (!requete) return 0;
  requete->corps = std::string(octets.substr(*fin, requete->longueurContenu));
  auto reponse = repondre(partage(), statiques(), *requete);
  auto tete = enteteReponse(reponse);
  if (!tete.starts_with("HTTP/1.1 ") || reponse.typeContenu.empty()) std::abort();
  if (reponse.typeContenu.starts_with("application/json") && json::parse(reponse.corps, nullptr, false).is_discarded())
    std::abort();
  return 0;
}
