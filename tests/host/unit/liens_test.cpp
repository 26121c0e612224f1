/*
 * Checks which external addresses may be handed to the system opener. Each address goes both to
 * the predicate and to the function that launches it, with an opener that only records, so that
 * the two cannot disagree unnoticed.
 */
#include "files/fichiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OuvrirUrlExterne, SeulLeLienWhatsAppSecuriseEstLance) {
  struct Cas {
    std::string url;
    bool autorisee;
  };
  const Cas cas[] = {
      {"https://wa.me/242060000000?text=Bonjour%20%C3%A0%20vous%20!", true},
      {"https://wa.me/242060000000", true},
      {"https://wa.me/?text=a", true},
      // another site, another scheme, a look-alike host
      {"https://example.com/", false},
      {"http://wa.me/242060000000", false},
      {"https://wa.me.example.com/242", false},
      {"https://wa.mex/242", false},
      {"HTTPS://WA.ME/242", false},
      {"file:///etc/passwd", false},
      // too short to hold the beginning, or nothing after it
      {"", false},
      {"https://wa.me", false},
      {"https://wa.me/", false},
      // option-like and control characters
      {"-https://wa.me/242", false},
      {"--help", false},
      {" https://wa.me/242", false},
      {"https://wa.me/242?text=a b", false},
      {"https://wa.me/242?text=a\nb", false},
      {"https://wa.me/242\r", false},
      {std::string("https://wa.me/242\0x", 19), false},
      {"https://wa.me/242?text=\xc3\xa9", false},
      {"https://wa.me/242\x7f", false},
  };
  for (const auto& c : cas) {
    std::vector<std::string> lances;
    auto r = talven::files::ouvrirUrlExterne(c.url, [&](const std::string& cible) {
      lances.push_back(cible);
      return std::optional<std::string>();
    });
    EXPECT_EQ(talven::files::adresseExterneAutorisee(c.url), c.autorisee) << "url : « " << c.url << " »";
    EXPECT_EQ(r.ok, c.autorisee) << "url : « " << c.url << " »";
    // An accepted address reaches the opener once and unchanged; a refused one never does.
    EXPECT_EQ(lances, c.autorisee ? std::vector<std::string>{c.url} : std::vector<std::string>{})
        << "url : « " << c.url << " »";
    if (!c.autorisee) EXPECT_FALSE(r.erreur.empty()) << c.url;
  }
}

// The address is an accepted one, so the failure can only come from the opener, whose text ends
// the message.
TEST(OuvrirUrlExterne, ProgrammeIntrouvableDonneSonMessage) {
  auto r = talven::files::ouvrirUrlExterne(
      "https://wa.me/242", [](const std::string&) { return std::optional<std::string>("No such file or directory"); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, "Ouverture externe impossible : No such file or directory");
}

}  // namespace
