// Winsock 2 twin of socket_posix.cpp: same rules (port range, non-blocking I/O, address
// discovery), with the Windows safety settings (exclusive port use, no handle inheritance).
#include "lan/socket.h"

#include "platform/texte_win.h"

// Winsock 2 first, then what builds on it.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>

namespace talven::lan::sock {
namespace {

// Winsock is started once for the process and kept: the server may start and stop many times.
bool winsockPret() {
  static const bool pret = [] {
    WSADATA donnees{};
    return ::WSAStartup(MAKEWORD(2, 2), &donnees) == 0;
  }();
  return pret;
}

std::string erreurSysteme(int code) { return platform::messageSysteme(static_cast<unsigned long>(code)); }

SOCKET natif(Descripteur fd) { return static_cast<SOCKET>(fd); }
Descripteur descripteur(SOCKET s) { return s == INVALID_SOCKET ? kInvalide : static_cast<Descripteur>(s); }

// Not inherited by programs the host starts (the Winsock form of SOCK_CLOEXEC).
SOCKET nouveau(int type, int protocole) {
  if (!winsockPret()) return INVALID_SOCKET;
  return ::WSASocketW(AF_INET, type, protocole, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

bool nonBloquant(SOCKET s) {
  u_long oui = 1;
  return ::ioctlsocket(s, FIONBIO, &oui) == 0;
}

bool attenteWinsock(int code) { return code == WSAEWOULDBLOCK || code == WSAEINTR || code == WSAEINPROGRESS; }

SOCKET lier(std::uint16_t port, int& erreur) {
  SOCKET s = nouveau(SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    erreur = winsockPret() ? ::WSAGetLastError() : WSANOTINITIALISED;
    return INVALID_SOCKET;
  }
  // SO_REUSEADDR on Windows would let another program bind the same port and steal
  // the phones' requests; exclusive use forbids that (TIME_WAIT does not block a rebind).
  BOOL oui = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&oui), sizeof oui);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_ANY);
  adresse.sin_port = htons(port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(s, 512) != 0) {
    erreur = ::WSAGetLastError();
    ::closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

bool adresseAcceptable(const in_addr& adresse) {
  std::uint32_t ip = ntohl(adresse.s_addr);
  return (ip >> 24) != 127 && ip != 0 && (ip >> 16) != 0xA9FE;
}

std::string texteAdresse(const in_addr& adresse) {
  char texte[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &adresse, texte, sizeof texte) == nullptr) return {};
  return texte;
}

// The outgoing interface for one target, as the POSIX side finds it.
std::string adressePourCible(const char* cible) {
  SOCKET s = nouveau(SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return {};
  sockaddr_in locale{};
  locale.sin_family = AF_INET;
  if (::bind(s, reinterpret_cast<sockaddr*>(&locale), sizeof locale) != 0) {
    ::closesocket(s);
    return {};
  }
  // A UDP "connect" sends nothing: the system only picks the outgoing interface.
  sockaddr_in distante{};
  distante.sin_family = AF_INET;
  distante.sin_port = htons(80);
  ::inet_pton(AF_INET, cible, &distante.sin_addr);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&distante), sizeof distante) == 0;
  sockaddr_in choisie{};
  int taille = sizeof choisie;
  ok = ok && ::getsockname(s, reinterpret_cast<sockaddr*>(&choisie), &taille) == 0;
  ::closesocket(s);
  if (!ok || choisie.sin_family != AF_INET || !adresseAcceptable(choisie.sin_addr)) return {};
  return texteAdresse(choisie.sin_addr);
}

// A LAN without a gateway has no route to any target: the first IPv4 address of an
// interface that is up, under the same rules, still lets the phones find us.
std::string adresseDesInterfaces() {
  ULONG taille = 16 * 1024;
  std::string tampon;
  ULONG resultat = ERROR_BUFFER_OVERFLOW;
  for (int essai = 0; essai < 3 && resultat == ERROR_BUFFER_OVERFLOW; ++essai) {
    tampon.assign(taille, '\0');
    resultat =
        ::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                               nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(tampon.data()), &taille);
  }
  if (resultat != NO_ERROR) return {};
  for (auto* carte = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(tampon.data()); carte != nullptr; carte = carte->Next) {
    if (carte->OperStatus != IfOperStatusUp || carte->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (auto* a = carte->FirstUnicastAddress; a != nullptr; a = a->Next) {
      if (a->Address.lpSockaddr == nullptr || a->Address.lpSockaddr->sa_family != AF_INET) continue;
      const auto& ipv4 = reinterpret_cast<const sockaddr_in*>(a->Address.lpSockaddr)->sin_addr;
      if (adresseAcceptable(ipv4)) return texteAdresse(ipv4);
    }
  }
  return {};
}

}  // namespace

std::variant<Ecoute, std::string> ouvrirEcoute(std::uint16_t portDemande) {
  std::uint32_t base = portDemande == 0 ? 47820 : portDemande;
  std::uint32_t fin = base + 10 > 65535 ? 65535 : base + 10;
  int erreur = 0;
  SOCKET s = INVALID_SOCKET;
  for (std::uint32_t p = base; p < fin && s == INVALID_SOCKET; ++p) s = lier(static_cast<std::uint16_t>(p), erreur);
  if (s == INVALID_SOCKET) s = lier(0, erreur);
  if (s == INVALID_SOCKET) return "Impossible d'ouvrir le port Wi-Fi local : " + erreurSysteme(erreur);
  sockaddr_in adresse{};
  int taille = sizeof adresse;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
    erreur = ::WSAGetLastError();
    ::closesocket(s);
    return "Adresse locale indisponible : " + erreurSysteme(erreur);
  }
  if (!nonBloquant(s)) {
    erreur = ::WSAGetLastError();
    ::closesocket(s);
    return "Configuration socket impossible : " + erreurSysteme(erreur);
  }
  return Ecoute{descripteur(s), ntohs(adresse.sin_port)};
}

bool portLibre(std::uint16_t port) {
  int erreur = 0;
  SOCKET s = lier(port, erreur);
  if (s == INVALID_SOCKET) return false;
  ::closesocket(s);
  return true;
}

std::string adresseLocale() {
  static const char* const kCibles[] = {"192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1",
                                        "10.0.0.1",    "172.16.0.1",  "8.8.8.8"};
  for (const char* cible : kCibles) {
    auto adresse = adressePourCible(cible);
    if (!adresse.empty()) return adresse;
  }
  auto adresse = adresseDesInterfaces();
  return adresse.empty() ? "127.0.0.1" : adresse;
}

Acceptation accepter(Descripteur ecoute, Descripteur& connexion) {
  SOCKET s = ::accept(natif(ecoute), nullptr, nullptr);
  if (s != INVALID_SOCKET) {
    // Accepted sockets inherit the listener's mode; set it anyway so a blocking read can never stall the loop.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    if (!nonBloquant(s)) {
      ::closesocket(s);
      return Acceptation::Rien;
    }
    connexion = descripteur(s);
    return Acceptation::Connexion;
  }
  int code = ::WSAGetLastError();
  if (attenteWinsock(code) || code == WSAECONNRESET || code == WSAECONNABORTED) return Acceptation::Rien;
  return Acceptation::Erreur;
}

Resultat lire(Descripteur fd, char* tampon, std::size_t taille) {
  int n = ::recv(natif(fd), tampon, static_cast<int>(std::min<std::size_t>(taille, 1 << 30)), 0);
  if (n > 0) return {Etat::Octets, static_cast<std::size_t>(n)};
  if (n == 0) return {Etat::FinDeFlux};
  if (attenteWinsock(::WSAGetLastError())) return {Etat::Attente};
  return {Etat::Erreur};
}

Resultat ecrire(Descripteur fd, const char* donnees, std::size_t taille) {
  // No SIGPIPE on Windows: a phone that went away gives an error code, nothing more.
  int n = ::send(natif(fd), donnees, static_cast<int>(std::min<std::size_t>(taille, 1 << 30)), 0);
  if (n >= 0) return {Etat::Octets, static_cast<std::size_t>(n)};
  if (attenteWinsock(::WSAGetLastError())) return {Etat::Attente};
  return {Etat::Erreur};
}

void fermerEcriture(Descripteur fd) { ::shutdown(natif(fd), SD_SEND); }

void fermer(Descripteur fd) {
  if (fd != kInvalide) ::closesocket(natif(fd));
}

void attendre(std::vector<Attente>& entrees, int delaiMs) {
  std::vector<WSAPOLLFD> fds(entrees.size());
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    fds[i].fd = natif(entrees[i].fd);
    fds[i].events = static_cast<SHORT>((entrees[i].lecture ? POLLRDNORM : 0) | (entrees[i].ecriture ? POLLWRNORM : 0));
  }
  int n = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), delaiMs);
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    auto r = n > 0 ? fds[i].revents : 0;
    entrees[i].pretLecture = (r & (POLLRDNORM | POLLHUP)) != 0;
    entrees[i].pretEcriture = (r & POLLWRNORM) != 0;
    entrees[i].rompu = (r & (POLLERR | POLLNVAL)) != 0;
  }
}

// WSAPoll cannot wait on a pipe: the wake-up channel is a pair of loopback datagram
// sockets connected to each other, so only the twin's datagrams are received.
std::optional<Reveil> creerReveil() {
  SOCKET lecture = nouveau(SOCK_DGRAM, IPPROTO_UDP);
  SOCKET ecriture = nouveau(SOCK_DGRAM, IPPROTO_UDP);
  auto echec = [&]() -> std::optional<Reveil> {
    if (lecture != INVALID_SOCKET) ::closesocket(lecture);
    if (ecriture != INVALID_SOCKET) ::closesocket(ecriture);
    return std::nullopt;
  };
  if (lecture == INVALID_SOCKET || ecriture == INVALID_SOCKET) return echec();
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in emettrice = adresse;
  int taille = sizeof adresse;
  int tailleEmettrice = sizeof emettrice;
  if (::bind(lecture, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      ::getsockname(lecture, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0 ||
      ::connect(ecriture, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      ::getsockname(ecriture, reinterpret_cast<sockaddr*>(&emettrice), &tailleEmettrice) != 0 ||
      ::connect(lecture, reinterpret_cast<sockaddr*>(&emettrice), sizeof emettrice) != 0 || !nonBloquant(lecture) ||
      !nonBloquant(ecriture))
    return echec();
  return Reveil{descripteur(lecture), descripteur(ecriture)};
}

void reveiller(const Reveil& reveil) {
  char octet = 1;
  ::send(natif(reveil.ecriture), &octet, 1, 0);
}

void viderReveil(const Reveil& reveil) {
  char tampon[256];
  while (::recv(natif(reveil.lecture), tampon, sizeof tampon, 0) > 0) {
  }
}

void fermerReveil(Reveil& reveil) {
  fermer(reveil.lecture);
  fermer(reveil.ecriture);
  reveil = {};
}

std::size_t limiteDescripteurs() {
  // Windows sets no per-process socket count (only memory bounds it): keep the server's
  // own connection cap as the limit.
  return 1 << 16;
}

}  // namespace talven::lan::sock
