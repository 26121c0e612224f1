// HTTP/1.1 on bytes: one parsed request in, one response head out. No socket here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talven::lan {

inline constexpr std::size_t kTailleMorceau = 4096;
// A head is read while at most this many bytes have arrived; past it the connection is dropped.
inline constexpr std::size_t kLimiteEntete = 65535;
inline constexpr std::uint64_t kLimiteCorps = 4194304;

struct Requete {
  std::string methode;  // upper case
  std::string chemin;   // percent-decoded, valid UTF-8
  std::string requete;  // raw text after the first "?"
  std::string jeton;    // bearer token, empty when none
  std::uint64_t longueurContenu = 0;
  std::string corps;
  // Every `Accept-Encoding` and every `If-None-Match` of the head, each joined by commas.
  std::string accepteEncodage;
  std::string siAucunCorrespond;
};

struct Reponse {
  int statut = 200;
  std::string typeContenu;
  std::string corps;
  // Written after `corps`: large cached parts shared between answers, never copied.
  std::vector<std::shared_ptr<const std::string>> suite;
  std::string encodage;    // "gzip" when the body is compressed
  std::string validateur;  // ETag
  bool varieSelonEncodage = false;
  std::size_t tailleCorps() const;
  std::string corpsComplet() const;
};

inline constexpr std::string_view kTypeJson = "application/json; charset=utf-8";
inline constexpr std::string_view kTypeTexte = "text/plain";
inline constexpr std::string_view kTypeHtml = "text/html; charset=utf-8";

// Invalid UTF-8 sequences become U+FFFD, one per offending byte.
std::string utf8Valide(std::string_view octets);

// "+" → space, "%XX" → byte, anything else copied; result read as UTF-8.
std::string decoderPourcent(std::string_view texte);

// Position just past the "\r\n\r\n" that ends the head, when present.
std::optional<std::size_t> finEntete(std::string_view tampon);

// Parses a head (request line and header lines, without the body). Nothing when the
// request line lacks a method or a target: the connection is then closed unanswered.
std::optional<Requete> analyserEntete(std::string_view entete);

std::uint64_t lireLongueurContenu(std::string_view valeur);
std::optional<std::string> lireJetonBearer(std::string_view valeur);

std::string_view raison(int statut);
std::string enteteReponse(const Reponse& reponse);

Reponse reponseTexte(int statut, std::string corps);

}  // namespace talven::lan
