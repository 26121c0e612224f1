// Loopback HTTP client for the server tests: raw bytes out, status/head/body back.
#pragma once

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>

namespace talven::lan::test {

// Client sockets as plain ints on both systems: a Winsock handle fits in 32 bits.
#ifdef _WIN32
inline const bool kWinsock = [] {
  // Winsock fails socket calls until WSAStartup has succeeded. As the initializer of an inline
  // variable, this runs once per program, however many test files include the header.
  WSADATA donnees{};
  return ::WSAStartup(MAKEWORD(2, 2), &donnees) == 0;
}();
inline constexpr int kEnvoiSansSignal = 0;
inline int nouveauSocket(int type) { return static_cast<int>(::socket(AF_INET, type, 0)); }
inline void fermerSocket(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }
inline void demiFermer(int fd) { ::shutdown(static_cast<SOCKET>(fd), SD_SEND); }
inline void delais(int fd, int delaiMs) {
  // Winsock takes these timeouts as a DWORD of milliseconds, where POSIX wants a timeval.
  DWORD ms = static_cast<DWORD>(delaiMs);
  ::setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  ::setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}
// True when something (bytes or the end of the stream) can be read within `delaiMs`.
inline bool lisible(int fd, int delaiMs) {
  WSAPOLLFD p{static_cast<SOCKET>(fd), POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, delaiMs) == 1;
}
#else
// Without this flag, sending to a connection the server has already closed raises SIGPIPE and ends
// the whole test process; with it, send just returns -1.
inline constexpr int kEnvoiSansSignal = MSG_NOSIGNAL;
inline int nouveauSocket(int type) { return ::socket(AF_INET, type, 0); }
inline void fermerSocket(int fd) { ::close(fd); }
// Ends the sending side alone: the server reads an end of stream while its answer can still be
// received on the same socket.
inline void demiFermer(int fd) { ::shutdown(fd, SHUT_WR); }
inline void delais(int fd, int delaiMs) {
  // tv_usec must stay below one million, hence the split: 1500 ms gives 1 s and 500000 µs.
  timeval delai{delaiMs / 1000, (delaiMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &delai, sizeof delai);
}
inline bool lisible(int fd, int delaiMs) {
  pollfd p{fd, POLLIN, 0};
  // With one descriptor, 1 means it is ready, 0 that the delay ran out and -1 an error, so the
  // last two both read as false.
  return ::poll(&p, 1, delaiMs) == 1;
}
#endif

// One send call: true means at least one byte was accepted, not all n. envoyerTout loops until
// everything is gone.
inline bool envoyer(int fd, const char* octets, std::size_t n) {
  return ::send(fd, octets, static_cast<int>(n), kEnvoiSansSignal) > 0;
}

// Listens on 0.0.0.0:port with no option; -1 when the port is taken.
inline int occuperPort(std::uint16_t port) {
  int fd = nouveauSocket(SOCK_STREAM);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  // The caller owns the returned socket, and the port stays taken until it is passed to
  // fermerSocket.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0) return fd;
  fermerSocket(fd);
  return -1;
}

struct ReponseHttp {
  bool recue = false;  // false: closed without any answer
  int statut = 0;
  std::string tete;
  std::string corps;
  // Parsing with exceptions off: an empty or malformed body gives a discarded value instead of
  // throwing.
  nlohmann::json json() const { return nlohmann::json::parse(corps, nullptr, false); }
};

inline int connecter(std::uint16_t port, int delaiMs = 5000) {
  int fd = nouveauSocket(SOCK_STREAM);
  // Set before connect because on Linux the send timeout bounds the connection attempt too.
  delais(fd, delaiMs);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
    fermerSocket(fd);
    return -1;
  }
  return fd;
}

inline bool envoyerTout(int fd, const std::string& octets) {
  std::size_t envoyes = 0;
  while (envoyes < octets.size()) {
    // send may take part of the bytes, so the next turn resumes at the offset already reached.
    auto n = ::send(fd, octets.data() + envoyes, static_cast<int>(octets.size() - envoyes), kEnvoiSansSignal);
    if (n <= 0) return false;
    envoyes += static_cast<std::size_t>(n);
  }
  return true;
}

inline ReponseHttp lireReponse(int fd) {
  std::string tout;
  char tampon[65536];
  while (true) {
    auto n = ::recv(fd, tampon, static_cast<int>(sizeof tampon), 0);
    // Stops on close, error or receive timeout alike. Content-Length is not consulted, so a server
    // that keeps the connection open costs the full timeout.
    if (n <= 0) break;
    tout.append(tampon, static_cast<std::size_t>(n));
  }
  ReponseHttp reponse;
  auto fin = tout.find("\r\n\r\n");
  if (tout.empty() || fin == std::string::npos) return reponse;
  reponse.recue = true;
  reponse.tete = tout.substr(0, fin + 4);
  reponse.corps = tout.substr(fin + 4);
  // "HTTP/1.1 " is nine characters, so "HTTP/1.1 304 Not Modified" is read from its digits and
  // gives 304.
  reponse.statut = std::atoi(tout.c_str() + 9);
  return reponse;
}

// Sends the bytes, optionally half-closes, and reads until the server closes.
inline ReponseHttp echanger(std::uint16_t port, const std::string& brut, bool demiFermeture = false) {
  int fd = connecter(port);
  if (fd < 0) return {};
  envoyerTout(fd, brut);
  if (demiFermeture) demiFermer(fd);
  auto reponse = lireReponse(fd);
  fermerSocket(fd);
  return reponse;
}

inline std::string requete(const std::string& methode, const std::string& chemin, const std::string& corps = "",
                           const std::string& jeton = "") {
  std::string r = methode + " " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!jeton.empty()) r += "Authorization: Bearer " + jeton + "\r\n";
  // The length counts bytes, not characters: "é" in UTF-8 counts for 2.
  if (!corps.empty()) r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(corps.size()) + "\r\n";
  return r + "\r\n" + corps;
}

// A port nobody listens on right now (the server may still take the next one if it is lost).
inline std::uint16_t portLibre() {
  int fd = nouveauSocket(SOCK_STREAM);
  sockaddr_in adresse{};
  // The port stays zero, which asks the system to pick a free one; getsockname then reads back
  // which.
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
  socklen_t taille = sizeof adresse;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille);
  fermerSocket(fd);
  return ntohs(adresse.sin_port);
}

}  // namespace talven::lan::test
