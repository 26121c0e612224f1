// Request framing: bytes in, a complete request, "more", or a refusal out. Every case is
// fed whole, a byte at a time and in odd chunks: the split must never change the outcome.
#include "lan/cadrage.h"

#include <gtest/gtest.h>

#include <string>

namespace talven::lan {
namespace {

using namespace std::string_literals;

std::string visible(std::string_view octets) {
  std::string sortie;
  for (unsigned char c : octets) {
    if (c == '\r') sortie += "\\r";
    else if (c == '\n') sortie += "\\n";
    else if (c < 0x20 || c >= 0x7F)
      sortie += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else sortie.push_back(static_cast<char>(c));
  }
  return sortie.size() > 200 ? sortie.substr(0, 200) + "… (" + std::to_string(octets.size()) + " octets)" : sortie;
}

std::string tete(std::size_t taille) {
  // A head of exactly `taille` bytes, "\r\n\r\n" included.
  std::string debut = "GET / HTTP/1.1\r\nX: ";
  return debut + std::string(taille - debut.size() - 4, 'a') + "\r\n\r\n";
}

TEST(Cadrage, OctetsVersRequete) {
  const std::string sansFin = "GET / HTTP/1.1\r\nX: " + std::string(kLimiteEntete, 'a');
  struct Cas {
    std::string entree;
    Cadrage avantFin;  // after the bytes, the connection still open
    Cadrage apresFin;  // once the connection ended
    MotifRefus motif;
    std::string chemin;
    std::uint64_t longueur;
    std::string corps;
  } cas[] = {
      // complete
      {"GET /a?b=1 HTTP/1.1\r\nHost: x\r\n\r\n", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/a", 0, ""},
      {"POST /p H\r\nContent-Length: 5\r\n\r\nhello", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/p", 5,
       "hello"},
      {"POST /p H\r\nContent-Length: 0\r\n\r\n", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/p", 0, ""},
      // partial: the head waits; a body cut short is used as it came
      {"GET / HTTP/1.1\r\nHost: x\r\n", Cadrage::Suite, Cadrage::Refusee, MotifRefus::FluxInterrompu, "", 0, ""},
      {"", Cadrage::Suite, Cadrage::Refusee, MotifRefus::FluxInterrompu, "", 0, ""},
      {"POST /p H\r\nContent-Length: 10\r\n\r\nhel", Cadrage::Suite, Cadrage::Complete, MotifRefus::Aucun, "/p", 10,
       "hel"},
      // bytes past the body (a pipelined request) are dropped: one request per connection
      {"POST /p H\r\nContent-Length: 2\r\n\r\nokGET /autre H\r\n\r\n", Cadrage::Complete, Cadrage::Complete,
       MotifRefus::Aucun, "/p", 2, "ok"},
      {"GET /a H\r\n\r\nGET /b H\r\n\r\n", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/a", 0, ""},
      // head size: ends within the limit, or is refused once past it
      {tete(kLimiteEntete), Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/", 0, ""},
      {sansFin, Cadrage::Refusee, Cadrage::Refusee, MotifRefus::EnteteTropLongue, "", 0, ""},
      // body size: announced above the cap, read up to the cap
      {"POST /p H\r\nContent-Length: 99999999\r\n\r\nabc", Cadrage::Suite, Cadrage::Complete, MotifRefus::Aucun, "/p",
       kLimiteCorps, "abc"},
      // bare LF splits header lines but never ends the head
      {"GET /lf HTTP/1.1\nContent-Length: 2\r\n\r\nxy", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/lf",
       2, "xy"},
      {"GET / HTTP/1.1\n\nbody", Cadrage::Suite, Cadrage::Refusee, MotifRefus::FluxInterrompu, "", 0, ""},
      // NUL bytes: kept in the path when encoded, harmless in headers and bodies
      {"GET /a%00b H\r\n\r\n", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/a\0b"s, 0, ""},
      {"POST /n H\r\nX: \0\r\nContent-Length: 3\r\n\r\na\0b"s, Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun,
       "/n", 3, "a\0b"s},
      // Content-Length: the last one wins; signs and junk read as 0
      {"POST /p H\r\nContent-Length: 9\r\nContent-Length: 2\r\n\r\nabcd", Cadrage::Complete, Cadrage::Complete,
       MotifRefus::Aucun, "/p", 2, "ab"},
      {"POST /p H\r\nContent-Length: 2\r\nContent-Length: x\r\n\r\nab", Cadrage::Complete, Cadrage::Complete,
       MotifRefus::Aucun, "/p", 0, ""},
      {"POST /p H\r\nContent-Length: +3\r\n\r\nabcd", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/p", 3,
       "abc"},
      {"POST /p H\r\nContent-Length: -3\r\n\r\nabcd", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/p", 0,
       ""},
      {"POST /p H\r\nContent-Length: 3 4\r\n\r\nabcd", Cadrage::Complete, Cadrage::Complete, MotifRefus::Aucun, "/p", 0,
       ""},
      {"POST /p H\r\nContent-Length: 18446744073709551616\r\n\r\nabcd", Cadrage::Complete, Cadrage::Complete,
       MotifRefus::Aucun, "/p", 0, ""},
      // request line without a method and a target
      {"GET\r\n\r\n", Cadrage::Refusee, Cadrage::Refusee, MotifRefus::LigneRequeteInvalide, "", 0, ""},
      {"\r\n\r\nGET / H\r\n\r\n", Cadrage::Refusee, Cadrage::Refusee, MotifRefus::LigneRequeteInvalide, "", 0, ""},
  };
  for (const auto& c : cas) {
    for (std::size_t taille : {c.entree.size() + 1, std::size_t{1}, std::size_t{7}, kTailleMorceau}) {
      SCOPED_TRACE("entrée « " + visible(c.entree) + " » par morceaux de " + std::to_string(taille));
      Cadreur cadreur;
      std::string_view reste = c.entree;
      while (!reste.empty() && cadreur.etat() == Cadrage::Suite) {
        auto morceau = reste.substr(0, taille);
        reste.remove_prefix(morceau.size());
        cadreur.ajouter(morceau);
      }
      EXPECT_EQ(cadreur.etat(), c.avantFin);
      EXPECT_EQ(cadreur.terminer(), c.apresFin);
      EXPECT_EQ(cadreur.motif(), c.motif);
      if (cadreur.etat() != Cadrage::Complete) continue;
      auto requete = cadreur.prendre();
      EXPECT_EQ(requete.chemin, c.chemin);
      EXPECT_EQ(requete.longueurContenu, c.longueur);
      EXPECT_EQ(requete.corps, c.corps);
    }
  }
}

}  // namespace
}  // namespace talven::lan
