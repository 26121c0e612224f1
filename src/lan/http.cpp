/*
 * Turns the bytes of a request head into a Requete, and a Reponse into the bytes of its head.
 * finEntete finds where the head stops in a buffer; analyserEntete then splits it into lines,
 * takes method and target from the first and picks four headers out of the rest. The helpers pass
 * views into the caller's buffer, while Requete owns copies, so the buffer may go once parsing
 * returns. No state is kept between calls.
 */
#include "lan/http.h"

#include <limits>
#include <vector>

namespace talven::lan {
namespace {

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view rogner(std::string_view s) {
  while (!s.empty() && estBlanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && estBlanc(s.back())) s.remove_suffix(1);
  return s;
}

int valeurHex(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ASCII letters only and independent of the locale; other bytes pass unchanged. Header names are
// compared after this, so "Content-Length" and "content-length" match.
std::string minuscules(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string majuscules(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Length of the valid UTF-8 sequence starting at `i`, or 0.
std::size_t sequenceUtf8(std::string_view s, std::size_t i) {
  // char may be signed, so bytes are compared as unsigned: 0xC3 would otherwise read as negative
  // and pass for ASCII.
  auto o = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = o(i);
  if (c < 0x80) return 1;
  std::size_t n;
  // Bounds of the second byte, narrowed for some lead bytes: after E0 a value below A0 would be an
  // overlong form, and after F4 one above 8F would exceed U+10FFFF. Leads C0 and C1, overlong by
  // nature, fall to the last branch.
  unsigned char min2 = 0x80, max2 = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, min2 = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) n = 3;
  else if (c == 0xED) n = 3, max2 = 0x9F;  // no surrogates
  else if (c >= 0xEE && c <= 0xEF) n = 3;
  else if (c == 0xF0) n = 4, min2 = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else if (c == 0xF4) n = 4, max2 = 0x8F;
  else return 0;
  // A sequence cut off by the end of the text is invalid; this test must precede the reads at i +
  // 1 and beyond.
  if (i + n > s.size()) return 0;
  if (o(i + 1) < min2 || o(i + 1) > max2) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((o(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// A field repeated on several lines is one comma-separated list.
void joindre(std::string& liste, std::string_view valeur) {
  if (!liste.empty()) liste += ", ";
  liste.append(valeur);
}

// Accepts CRLF and bare LF. The final line break adds no empty line: "a\r\n\r\n" gives "a" and "".
// The views point into `texte`, which must outlive them.
std::vector<std::string_view> lignes(std::string_view texte) {
  std::vector<std::string_view> resultat;
  while (!texte.empty()) {
    auto lf = texte.find('\n');
    auto ligne = texte.substr(0, lf);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    resultat.push_back(ligne);
    if (lf == std::string_view::npos) break;
    texte.remove_prefix(lf + 1);
  }
  return resultat;
}

}  // namespace

std::string utf8Valide(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    if (auto n = sequenceUtf8(octets, i)) {
      sortie.append(octets.substr(i, n));
      i += n;
    } else {
      sortie.append("\xEF\xBF\xBD");
      // Skip one byte, not the presumed length, so valid text after a broken sequence survives: E2
      // 82 41 gives two U+FFFD, then "A".
      ++i;
    }
  }
  return sortie;
}

std::string decoderPourcent(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    char c = texte[i];
    if (c == '+') {
      octets.push_back(' ');
    } else if (c == '%' && i + 2 < texte.size() && valeurHex(texte[i + 1]) >= 0 && valeurHex(texte[i + 2]) >= 0) {
      // "%C3%A9" yields the two bytes C3 A9. UTF-8 is checked after the loop because a character
      // may span several escapes.
      octets.push_back(static_cast<char>(valeurHex(texte[i + 1]) * 16 + valeurHex(texte[i + 2])));
      i += 2;
    } else {
      octets.push_back(c);
    }
  }
  return utf8Valide(octets);
}

std::optional<std::size_t> finEntete(std::string_view tampon) {
  auto pos = tampon.find("\r\n\r\n");
  if (pos == std::string_view::npos) return std::nullopt;
  // Counts the four separator bytes: a blank line found at 14 gives 18, the index of the first
  // body byte.
  return pos + 4;
}

// Reads an unsigned decimal, with one leading "+" allowed. Empty, malformed or overflowing text
// gives 0, and larger values are capped at kLimiteCorps.
std::uint64_t lireLongueurContenu(std::string_view valeur) {
  valeur = rogner(valeur);
  if (!valeur.empty() && valeur.front() == '+') valeur.remove_prefix(1);
  if (valeur.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : valeur) {
    if (c < '0' || c > '9') return 0;
    auto chiffre = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. With n =
    // 1844674407370955161 a next digit of 5 just fits in 64 bits, and 6 is refused.
    if (n > (std::numeric_limits<std::uint64_t>::max() - chiffre) / 10) return 0;
    n = n * 10 + chiffre;
  }
  return n > kLimiteCorps ? kLimiteCorps : n;
}

std::optional<std::string> lireJetonBearer(std::string_view valeur) {
  valeur = rogner(valeur);
  if (valeur.size() <= 6) return std::nullopt;
  if (!valeur.starts_with("Bearer ") && !valeur.starts_with("bearer ")) return std::nullopt;
  // The value was trimmed first, so a match on the seven-character prefix means something follows
  // the space: the token is not empty, and a lone "Bearer " was refused by the size test.
  return std::string(rogner(valeur.substr(7)));
}

std::optional<Requete> analyserEntete(std::string_view entete) {
  auto toutes = lignes(entete);
  if (toutes.empty()) return std::nullopt;

  std::vector<std::string_view> jetons;
  std::string_view ligne = toutes.front();
  // Stops after two words, so the protocol version is neither required nor checked. Runs of blanks
  // count as one separator.
  while (!ligne.empty() && jetons.size() < 2) {
    while (!ligne.empty() && estBlanc(ligne.front())) ligne.remove_prefix(1);
    std::size_t n = 0;
    while (n < ligne.size() && !estBlanc(ligne[n])) ++n;
    if (n > 0) jetons.push_back(ligne.substr(0, n));
    ligne.remove_prefix(n);
  }
  if (jetons.size() < 2) return std::nullopt;

  Requete requete;
  requete.methode = majuscules(jetons[0]);
  auto cible = jetons[1];
  auto question = cible.find('?');
  // Split at "?" before decoding, so an encoded "%3F" stays part of the path. Without a "?", npos
  // makes substr take the whole target.
  requete.chemin = decoderPourcent(cible.substr(0, question));
  if (question != std::string_view::npos) requete.requete = std::string(cible.substr(question + 1));

  for (std::size_t i = 1; i < toutes.size(); ++i) {
    // An empty line ends the headers; whatever follows it is not read as one.
    if (toutes[i].empty()) break;
    auto deuxPoints = toutes[i].find(':');
    if (deuxPoints == std::string_view::npos) continue;
    auto nom = minuscules(toutes[i].substr(0, deuxPoints));
    auto valeur = rogner(toutes[i].substr(deuxPoints + 1));
    if (nom == "authorization") {
      if (auto jeton = lireJetonBearer(valeur)) requete.jeton = std::move(*jeton);
    } else if (nom == "content-length") {
      requete.longueurContenu = lireLongueurContenu(valeur);
    } else if (nom == "accept-encoding") {
      joindre(requete.accepteEncodage, valeur);
    } else if (nom == "if-none-match") {
      joindre(requete.siAucunCorrespond, valeur);
    }
  }
  return requete;
}

std::string_view raison(int statut) {
  switch (statut) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    // The text for any status not listed, while enteteReponse still prints the real number: a new
    // status needs its own case.
    default: return "Internal Server Error";
  }
}

// Bytes of `corps` plus the shared parts, as announced in Content-Length. The pointers in `suite`
// are dereferenced unchecked and must not be null.
std::size_t Reponse::tailleCorps() const {
  auto taille = corps.size();
  for (const auto& morceau : suite) taille += morceau->size();
  return taille;
}

std::string Reponse::corpsComplet() const {
  std::string tout;
  tout.reserve(tailleCorps());
  tout += corps;
  for (const auto& morceau : suite) tout += *morceau;
  return tout;
}

std::string enteteReponse(const Reponse& reponse) {
  std::string tete = "HTTP/1.1 " + std::to_string(reponse.statut) + " ";
  tete += raison(reponse.statut);
  // A 304 has no content: neither its type nor a length that would not be the 200's.
  if (reponse.statut != 304) {
    tete += "\r\nContent-Type: " + reponse.typeContenu;
    tete += "\r\nContent-Length: " + std::to_string(reponse.tailleCorps());
  }
  if (!reponse.encodage.empty()) tete += "\r\nContent-Encoding: " + reponse.encodage;
  if (!reponse.validateur.empty()) tete += "\r\nETag: " + reponse.validateur;
  if (reponse.varieSelonEncodage) tete += "\r\nVary: Accept-Encoding";
  // Each header opens with CRLF to close the line before it; this last piece adds the blank line
  // that ends the head.
  tete += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  return tete;
}

Reponse reponseTexte(int statut, std::string corps) {
  Reponse reponse;
  reponse.statut = statut;
  reponse.typeContenu = kTypeTexte;
  reponse.corps = std::move(corps);
  return reponse;
}

}  // namespace talven::lan
