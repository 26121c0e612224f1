/*
 * Picks the destination of a request by exact, case-sensitive comparison of method and path, so
 * the method must already be in upper case.
 */
#include "lan/routeur.h"

namespace talven::lan {

Destination router(std::string_view methode, std::string_view chemin) {
  if (methode == "OPTIONS") return Destination::Options;
  // Comes before the path tests: HEAD on "/api/wifi/info" also goes to the static pages.
  if (methode == "HEAD") return Destination::Statique;
  if (methode == "GET") {
    if (chemin == "/api/wifi/info") return Destination::Info;
    if (chemin == "/api/wifi/salt") return Destination::Sel;
    if (chemin == "/api/wifi/snapshot") return Destination::Snapshot;
    return Destination::Statique;
  }
  if (methode == "POST") {
    if (chemin == "/api/wifi/rejoindre") return Destination::Rejoindre;
    if (chemin == "/api/wifi/login") return Destination::Connexion;
    if (chemin == "/api/wifi/mutate") return Destination::Mutation;
    if (chemin == "/api/wifi/logout") return Destination::Deconnexion;
  }
  // Reached by other methods and by a POST to an unlisted path.
  return Destination::NonPermise;
}

}  // namespace talven::lan
