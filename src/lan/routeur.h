// Routing table: method and decoded path → what answers. Pure, table-tested and fuzzed.
#pragma once

#include <string_view>

namespace talven::lan {

enum class Destination {
  Options,  // 204, empty body
  Info,
  Sel,
  Rejoindre,
  Connexion,
  Snapshot,
  Mutation,
  Deconnexion,
  Statique,    // static pages (GET fallback and every HEAD)
  NonPermise,  // 405
};

Destination router(std::string_view methode, std::string_view chemin);

}  // namespace talven::lan
