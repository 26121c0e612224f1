// Request parsing, percent-decoding, routing and response heads: tables of bytes.
#include "lan/http.h"
#include "lan/routeur.h"

#include <gtest/gtest.h>

namespace talven::lan {
namespace {

// A request needs a method and a target, while the version may be missing, as in "pOsT /x". The
// target is cut at its first question mark, so "/a?b?c" gives "/a" and "b?c". The path is
// percent-decoded but the query is kept raw, which is why "c=%41" stays as written.
TEST(AnalyseEntete, LigneDeRequeteEtEntetes) {
  struct Cas {
    const char* entete;
    bool repond;
    const char* methode;
    const char* chemin;
    const char* requete;
    // "Bearer" and "bearer" are accepted but "BEARER" is not. The last bearer value wins, and a
    // later Basic header does not erase it.
    const char* jeton;
    // An unreadable length, including one too large for 64 bits, counts as 0. A readable one is
    // capped at 4194304 (4 MiB), so both 4194305 and the largest 64-bit value give 4194304.
    std::uint64_t longueur;
  } cas[] = {
      // request line
      {"GET / HTTP/1.1\r\n\r\n", true, "GET", "/", "", "", 0},
      {"get /api/wifi/info HTTP/1.1\r\n\r\n", true, "GET", "/api/wifi/info", "", "", 0},
      {"pOsT /x\r\n\r\n", true, "POST", "/x", "", "", 0},
      {"GET\t/a?b=1&c=%41 HTTP/1.0\r\n\r\n", true, "GET", "/a", "b=1&c=%41", "", 0},
      {"GET /a?b?c\r\n\r\n", true, "GET", "/a", "b?c", "", 0},
      {"GET\r\n\r\n", false, "", "", "", "", 0},
      {"\r\n\r\n", false, "", "", "", "", 0},
      {"   \r\nHost: x\r\n\r\n", false, "", "", "", "", 0},
      {"GET /api%2Fwifi/info\n\n", true, "GET", "/api/wifi/info", "", "", 0},
      // Authorization
      {"GET / H\r\nAuthorization: Bearer abc\r\n\r\n", true, "GET", "/", "", "abc", 0},
      {"GET / H\r\nauthorization:    bearer   abc   \r\n\r\n", true, "GET", "/", "", "abc", 0},
      {"GET / H\r\nAuthorization: Basic abc\r\n\r\n", true, "GET", "/", "", "", 0},
      {"GET / H\r\nAuthorization: BEARER abc\r\n\r\n", true, "GET", "/", "", "", 0},
      {"GET / H\r\nAuthorization: Bearer\r\n\r\n", true, "GET", "/", "", "", 0},
      {"GET / H\r\nAuthorization: Bearer a\r\nAuthorization: Bearer b\r\n\r\n", true, "GET", "/", "", "b", 0},
      {"GET / H\r\nAuthorization: Bearer a\r\nAuthorization: Basic b\r\n\r\n", true, "GET", "/", "", "a", 0},
      {"GET / H\r\nAuthorization Bearer a\r\n\r\n", true, "GET", "/", "", "", 0},
      // Content-Length
      {"POST / H\r\nContent-Length: 12\r\n\r\n", true, "POST", "/", "", "", 12},
      {"POST / H\r\ncontent-length:+7\r\n\r\n", true, "POST", "/", "", "", 7},
      {"POST / H\r\nContent-Length: 12a\r\n\r\n", true, "POST", "/", "", "", 0},
      {"POST / H\r\nContent-Length: -3\r\n\r\n", true, "POST", "/", "", "", 0},
      {"POST / H\r\nContent-Length: +\r\n\r\n", true, "POST", "/", "", "", 0},
      {"POST / H\r\nContent-Length: \r\n\r\n", true, "POST", "/", "", "", 0},
      {"POST / H\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, "POST", "/", "", "", 0},
      {"POST / H\r\nContent-Length: 4194305\r\n\r\n", true, "POST", "/", "", "", 4194304},
      {"POST / H\r\nContent-Length: 18446744073709551615\r\n\r\n", true, "POST", "/", "", "", 4194304},
      // The blank line ends the headers even when more lines follow.
      {"POST / H\r\n\r\nContent-Length: 5\r\n\r\n", true, "POST", "/", "", "", 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entete);
    auto requete = analyserEntete(c.entete);
    ASSERT_EQ(requete.has_value(), c.repond);
    // A refused head has no request to compare, and reading the empty optional would be undefined.
    if (!requete) continue;
    EXPECT_EQ(requete->methode, c.methode);
    EXPECT_EQ(requete->chemin, c.chemin);
    EXPECT_EQ(requete->requete, c.requete);
    EXPECT_EQ(requete->jeton, c.jeton);
    EXPECT_EQ(requete->longueurContenu, c.longueur);
  }
}

// The result is the offset just past the blank line: "GET / H" is 7 bytes and the two line ends
// add 4, hence 11. Two bare line feeds do not end a head here, although analyserEntete accepts
// lines that end that way.
TEST(AnalyseEntete, FinDeLEntete) {
  struct Cas {
    const char* tampon;
    std::optional<std::size_t> fin;
  } cas[] = {
      {"GET / H\r\n\r\nbody", 11}, {"GET / H\r\n", std::nullopt}, {"GET / H\n\n", std::nullopt}, {"\r\n\r\n", 4}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tampon);
    EXPECT_EQ(finEntete(c.tampon), c.fin);
  }
}

// A percent sign not followed by two hex digits is kept, and decoding resumes right after it: in
// "%%41" the first sign stays and "%41" becomes A. Bytes that do not form UTF-8 are replaced after
// decoding, so the three bytes of an encoded surrogate give three replacement characters. Dot
// segments are decoded but not resolved.
TEST(DecodagePourcent, Table) {
  struct Cas {
    // Both fields are std::string because the "%00" case expects a single NUL byte, which a C
    // string comparison would take for the end of the text.
    std::string entree;
    std::string attendu;
  } cas[] = {
      {"/api%2Fwifi%2finfo", "/api/wifi/info"},
      {"a+b", "a b"},
      {"%41%42", "AB"},
      {"%", "%"},
      {"%4", "%4"},
      {"%G1", "%G1"},
      {"100%", "100%"},
      {"%%41", "%A"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"%FF", "\xEF\xBF\xBD"},
      {"%C3", "\xEF\xBF\xBD"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
      {"%00", std::string(1, '\0')},
      {"%2e%2e/x", "../x"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entree);
    EXPECT_EQ(decoderPourcent(c.entree), c.attendu);
  }
}

// API routes match on the exact method and path, so another case or a trailing slash is enough to
// miss them. A GET or HEAD that misses goes to the static pages, and other methods are not
// permitted, except OPTIONS, which is taken on any path.
TEST(Routage, Table) {
  struct Cas {
    const char* methode;
    const char* chemin;
    Destination attendue;
  } cas[] = {
      {"OPTIONS", "/n/importe/quoi", Destination::Options},
      {"GET", "/api/wifi/info", Destination::Info},
      {"GET", "/api/wifi/salt", Destination::Sel},
      {"GET", "/api/wifi/snapshot", Destination::Snapshot},
      {"POST", "/api/wifi/rejoindre", Destination::Rejoindre},
      {"POST", "/api/wifi/login", Destination::Connexion},
      {"POST", "/api/wifi/mutate", Destination::Mutation},
      {"POST", "/api/wifi/logout", Destination::Deconnexion},
      {"GET", "/api/wifi/login", Destination::Statique},
      {"GET", "/api/wifi/mutate", Destination::Statique},
      {"GET", "/API/wifi/info", Destination::Statique},
      {"GET", "/api/wifi/info/", Destination::Statique},
      {"HEAD", "/api/wifi/info", Destination::Statique},
      {"HEAD", "/", Destination::Statique},
      {"POST", "/api/wifi/info", Destination::NonPermise},
      {"POST", "/inconnu", Destination::NonPermise},
      {"PUT", "/", Destination::NonPermise},
      {"DELETE", "/api/wifi/login", Destination::NonPermise},
      {"get", "/api/wifi/info", Destination::NonPermise},  // the parser upper-cases first
  };
  for (const auto& c : cas) {
    // Both parts are needed in the trace, since the same path appears with several methods and
    // different results.
    SCOPED_TRACE(std::string(c.methode) + " " + c.chemin);
    EXPECT_EQ(router(c.methode, c.chemin), c.attendue);
  }
}

// Whole heads are compared, so the order of the headers counts as well as their values.
// Content-Length comes from the body: {"ok":true} gives 11, an empty body 0 and "Method Not
// Allowed" 18.
TEST(EnteteReponse, OctetPourOctet) {
  struct Cas {
    int statut;
    const char* type;
    std::string corps;
    const char* attendu;
  } cas[] = {
      {200, "application/json; charset=utf-8", "{\"ok\":true}",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 11\r\n"
       "Cache-Control: no-store\r\nConnection: close\r\n\r\n"},
      {204, "text/plain", "",
       "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
       "Cache-Control: no-store\r\nConnection: close\r\n\r\n"},
      {405, "text/plain", "Method Not Allowed",
       "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n"
       "Cache-Control: no-store\r\nConnection: close\r\n\r\n"},
      {500, "text/plain", "x",
       "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n"
       "Cache-Control: no-store\r\nConnection: close\r\n\r\n"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.statut);
    EXPECT_EQ(enteteReponse({c.statut, c.type, c.corps}), c.attendu);
  }
  // Statuses without a phrase of their own, here 429 and 302, get the text of 500. A new status
  // therefore needs its own entry in raison to be worded properly.
  struct Raison {
    int statut;
    const char* texte;
  } raisons[] = {{200, "OK"},
                 {204, "No Content"},
                 {400, "Bad Request"},
                 {401, "Unauthorized"},
                 {403, "Forbidden"},
                 {404, "Not Found"},
                 {405, "Method Not Allowed"},
                 {409, "Conflict"},
                 {429, "Internal Server Error"},
                 {302, "Internal Server Error"}};
  for (const auto& r : raisons) {
    SCOPED_TRACE(r.statut);
    EXPECT_EQ(raison(r.statut), r.texte);
  }
}

}  // namespace
}  // namespace talven::lan
