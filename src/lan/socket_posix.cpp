/*
 * Implements LAN TCP serving on POSIX sockets: opening a listener, accepting, reading and writing
 * without blocking, and polling many descriptors at once. ouvrirEcoute yields the listening
 * descriptor and its real port; accepter then hands out connections, and attendre tells the caller
 * which ones lire or ecrire can use. A pipe acts as a wake-up channel: reveiller makes its read
 * end readable, which ends an attendre watching it, and viderReveil empties it. System errors
 * become small result values, so callers need not read errno.
 */
#include "lan/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talven::lan::sock {
namespace {

std::string erreurSysteme(int code) { return std::strerror(code); }

bool nonBloquant(Descripteur fd) {
  int drapeaux = ::fcntl(fd, F_GETFL, 0);
  return drapeaux >= 0 && ::fcntl(fd, F_SETFL, drapeaux | O_NONBLOCK) == 0;
}

// Port 0 asks the system for a free port. erreur is written only on failure, so a caller trying
// several ports ends with the code of the last failure.
Descripteur lier(std::uint16_t port, int& erreur) {
  Descripteur fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    erreur = errno;
    return kInvalide;
  }
  // Lets a restart bind while old connections sit in TIME_WAIT; Linux still refuses a
  // second listener on the same port. (Winsock wants SO_EXCLUSIVEADDRUSE instead.)
  int un = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_ANY);
  adresse.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd, 512) != 0) {
    // errno is saved before close, which could overwrite it.
    erreur = errno;
    ::close(fd);
    return kInvalide;
  }
  return fd;
}

}  // namespace

std::variant<Ecoute, std::string> ouvrirEcoute(std::uint16_t portDemande) {
  // With no requested port, 47820 to 47829 are tried in turn. The arithmetic is done on 32 bits so
  // that base + 10 cannot wrap around before it is capped.
  std::uint32_t base = portDemande == 0 ? 47820 : portDemande;
  std::uint32_t fin = base + 10 > 65535 ? 65535 : base + 10;
  int erreur = 0;
  Descripteur fd = kInvalide;
  for (std::uint32_t p = base; p < fin && fd == kInvalide; ++p) fd = lier(static_cast<std::uint16_t>(p), erreur);
  // When the whole range is taken, any free port will do; getsockname below then tells which one
  // was given.
  if (fd == kInvalide) fd = lier(0, erreur);
  if (fd == kInvalide) return "Impossible d'ouvrir le port Wi-Fi local : " + erreurSysteme(erreur);
  sockaddr_in adresse{};
  socklen_t taille = sizeof adresse;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
    erreur = errno;
    ::close(fd);
    return "Adresse locale indisponible : " + erreurSysteme(erreur);
  }
  if (!nonBloquant(fd)) {
    erreur = errno;
    ::close(fd);
    return "Configuration socket impossible : " + erreurSysteme(erreur);
  }
  return Ecoute{fd, ntohs(adresse.sin_port)};
}

// Binds, listens and closes again, so the answer holds only for that moment: another process may
// take the port before it is opened for real.
bool portLibre(std::uint16_t port) {
  int erreur = 0;
  Descripteur fd = lier(port, erreur);
  if (fd == kInvalide) return false;
  ::close(fd);
  return true;
}

std::string adresseLocale() {
  static const char* const kCibles[] = {"192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1",
                                        "10.0.0.1",    "172.16.0.1",  "8.8.8.8"};
  // The first target whose route yields a usable address wins, so the order matters: common
  // private networks come before the public address.
  for (const char* cible : kCibles) {
    Descripteur fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&locale), sizeof locale) != 0) {
      ::close(fd);
      continue;
    }
    // A UDP "connect" sends nothing: the system only picks the outgoing interface.
    sockaddr_in distante{};
    distante.sin_family = AF_INET;
    distante.sin_port = htons(80);
    ::inet_pton(AF_INET, cible, &distante.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&distante), sizeof distante) == 0;
    sockaddr_in choisie{};
    socklen_t taille = sizeof choisie;
    ok = ok && ::getsockname(fd, reinterpret_cast<sockaddr*>(&choisie), &taille) == 0;
    ::close(fd);
    if (!ok || choisie.sin_family != AF_INET) continue;
    std::uint32_t ip = ntohl(choisie.sin_addr.s_addr);
    if ((ip >> 24) == 127 || ip == 0 || (ip >> 16) == 0xA9FE) continue;
    char texte[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &choisie.sin_addr, texte, sizeof texte)) return texte;
  }
  return "127.0.0.1";
}

Acceptation accepter(Descripteur ecoute, Descripteur& connexion) {
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
  // are set here, in the same call.
  Descripteur fd = ::accept4(ecoute, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) {
    connexion = fd;
    return Acceptation::Connexion;
  }
  // Nothing pending, an interrupted call or a client that left before being accepted says nothing
  // bad about the listener, so the caller can simply poll again.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return Acceptation::Rien;
  return Acceptation::Erreur;
}

// taille must not be 0: recv would return 0, which is reported here as the end of the stream.
Resultat lire(Descripteur fd, char* tampon, std::size_t taille) {
  auto n = ::recv(fd, tampon, taille, 0);
  if (n > 0) return {Etat::Octets, static_cast<std::size_t>(n)};
  if (n == 0) return {Etat::FinDeFlux};
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Etat::Attente};
  return {Etat::Erreur};
}

Resultat ecrire(Descripteur fd, const char* donnees, std::size_t taille) {
  // MSG_NOSIGNAL: a phone that went away must not raise SIGPIPE in the owner's process.
  auto n = ::send(fd, donnees, taille, MSG_NOSIGNAL);
  // The count may be smaller than taille when the send buffer fills up; the caller must send the
  // remainder later.
  if (n >= 0) return {Etat::Octets, static_cast<std::size_t>(n)};
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Etat::Attente};
  return {Etat::Erreur};
}

void fermerEcriture(Descripteur fd) { ::shutdown(fd, SHUT_WR); }

void fermer(Descripteur fd) {
  if (fd >= 0) ::close(fd);
}

void attendre(std::vector<Attente>& entrees, int delaiMs) {
  std::vector<pollfd> fds(entrees.size());
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    fds[i].fd = entrees[i].fd;
    fds[i].events = static_cast<short>((entrees[i].lecture ? POLLIN : 0) | (entrees[i].ecriture ? POLLOUT : 0));
  }
  int n = ::poll(fds.data(), fds.size(), delaiMs);
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    // After a timeout or a failed poll, every entry is reset to not ready, so no flag survives
    // from an earlier round.
    auto r = n > 0 ? fds[i].revents : 0;
    // A hang-up counts as readable so that the caller goes on to lire, which collects any
    // remaining bytes and then sees the end of the stream.
    entrees[i].pretLecture = (r & (POLLIN | POLLHUP)) != 0;
    entrees[i].pretEcriture = (r & POLLOUT) != 0;
    entrees[i].rompu = (r & (POLLERR | POLLNVAL)) != 0;
  }
}

std::optional<Reveil> creerReveil() {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  return Reveil{fds[0], fds[1]};
}

void reveiller(const Reveil& reveil) {
  char octet = 1;
  // The result can be ignored when the pipe is full: unread bytes already keep the read end
  // readable, so the wake-up is not lost.
  [[maybe_unused]] auto n = ::write(reveil.ecriture, &octet, 1);
}

void viderReveil(const Reveil& reveil) {
  char tampon[256];
  // Reads until the non-blocking pipe is empty. Bytes left behind would make the next poll return
  // at once.
  while (::read(reveil.lecture, tampon, sizeof tampon) > 0) {
  }
}

void fermerReveil(Reveil& reveil) {
  fermer(reveil.lecture);
  fermer(reveil.ecriture);
  reveil = {};
}

std::size_t limiteDescripteurs() {
  rlimit limite{};
  // The soft limit is the one enforced; an unknown or unlimited value becomes 1024.
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return 1024;
  return static_cast<std::size_t>(limite.rlim_cur);
}

}  // namespace talven::lan::sock
