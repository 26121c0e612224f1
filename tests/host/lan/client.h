// Loopback HTTP client for the server tests: raw bytes out, status/head/body back.
#pragma once

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace talven::lan::test {

struct ReponseHttp {
  bool recue = false;  // false: closed without any answer
  int statut = 0;
  std::string tete;
  std::string corps;
  nlohmann::json json() const { return nlohmann::json::parse(corps, nullptr, false); }
};

inline int connecter(std::uint16_t port, int delaiMs = 5000) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval delai{delaiMs / 1000, (delaiMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &delai, sizeof delai);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool envoyerTout(int fd, const std::string& octets) {
  std::size_t envoyes = 0;
  while (envoyes < octets.size()) {
    auto n = ::send(fd, octets.data() + envoyes, octets.size() - envoyes, MSG_NOSIGNAL);
    if (n <= 0) return false;
    envoyes += static_cast<std::size_t>(n);
  }
  return true;
}

inline ReponseHttp lireReponse(int fd) {
  std::string tout;
  char tampon[65536];
  while (true) {
    auto n = ::recv(fd, tampon, sizeof tampon, 0);
    if (n <= 0) break;
    tout.append(tampon, static_cast<std::size_t>(n));
  }
  ReponseHttp reponse;
  auto fin = tout.find("\r\n\r\n");
  if (tout.empty() || fin == std::string::npos) return reponse;
  reponse.recue = true;
  reponse.tete = tout.substr(0, fin + 4);
  reponse.corps = tout.substr(fin + 4);
  reponse.statut = std::atoi(tout.c_str() + 9);
  return reponse;
}

// Sends the bytes, optionally half-closes, and reads until the server closes.
inline ReponseHttp echanger(std::uint16_t port, const std::string& brut, bool demiFermeture = false) {
  int fd = connecter(port);
  if (fd < 0) return {};
  envoyerTout(fd, brut);
  if (demiFermeture) ::shutdown(fd, SHUT_WR);
  auto reponse = lireReponse(fd);
  ::close(fd);
  return reponse;
}

inline std::string requete(const std::string& methode, const std::string& chemin, const std::string& corps = "",
                           const std::string& jeton = "") {
  std::string r = methode + " " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!jeton.empty()) r += "Authorization: Bearer " + jeton + "\r\n";
  if (!corps.empty()) r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(corps.size()) + "\r\n";
  return r + "\r\n" + corps;
}

// A port nobody listens on right now (the server may still take the next one if it is lost).
inline std::uint16_t portLibre() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
  socklen_t taille = sizeof adresse;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille);
  ::close(fd);
  return ntohs(adresse.sin_port);
}

}  // namespace talven::lan::test
