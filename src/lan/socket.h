// The only door to the system's sockets: socket_posix.cpp, or socket_win.cpp (Winsock 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace talven::lan::sock {

#ifdef _WIN32
// A SOCKET is a kernel handle: never negative as a signed value, and INVALID_SOCKET is -1.
using Descripteur = std::intptr_t;
#else
using Descripteur = int;
#endif
inline constexpr Descripteur kInvalide = -1;

struct Ecoute {
  Descripteur fd = kInvalide;
  std::uint16_t port = 0;
};

// Binds and listens on 0.0.0.0:port (non-blocking). The error is the French start message.
std::variant<Ecoute, std::string> ouvrirEcoute(std::uint16_t portDemande);
bool portLibre(std::uint16_t port);

// Address a collaborator can reach this computer at, or "127.0.0.1".
std::string adresseLocale();

enum class Acceptation { Connexion, Rien, Erreur };
Acceptation accepter(Descripteur ecoute, Descripteur& connexion);

// Non-blocking reads and writes. Positive: bytes moved; 0: end of stream (read) ;
// nothing: would block; negative: error.
enum class Etat { Octets, FinDeFlux, Attente, Erreur };
struct Resultat {
  Etat etat;
  std::size_t n = 0;
};
Resultat lire(Descripteur fd, char* tampon, std::size_t taille);
Resultat ecrire(Descripteur fd, const char* donnees, std::size_t taille);
void fermerEcriture(Descripteur fd);
void fermer(Descripteur fd);

struct Attente {
  Descripteur fd;
  bool lecture;
  bool ecriture;
  bool pretLecture = false;
  bool pretEcriture = false;
  bool rompu = false;
};
// Waits for readiness on every entry, at most `delaiMs`.
void attendre(std::vector<Attente>& entrees, int delaiMs);

// Wakes a waiting loop from another thread.
struct Reveil {
  Descripteur lecture = kInvalide;
  Descripteur ecriture = kInvalide;
};
std::optional<Reveil> creerReveil();
void reveiller(const Reveil& reveil);
void viderReveil(const Reveil& reveil);
void fermerReveil(Reveil& reveil);

// Highest number of descriptors this process may open.
std::size_t limiteDescripteurs();

}  // namespace talven::lan::sock
