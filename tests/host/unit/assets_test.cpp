/*
 * Looks up the page's embedded assets by path and checks that a known key gives its MIME type and
 * bytes while an unknown one gives an empty optional.
 */
#include "assets/assets.h"

#include <gtest/gtest.h>

namespace {

TEST(ResoudreAsset, CleExacteDepuisLaRacine) {
  auto index = talven::assets::resoudre("/index.html");
  // Stops the test when the lookup fails, because the lines below dereference the optional.
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->mime, "text/html; charset=utf-8");
  EXPECT_NE(index->octets.find("<meta http-equiv=\"Content-Security-Policy\""), std::string::npos);
  EXPECT_NE(index->octets.find("<div id=\"root\"></div>"), std::string::npos);

  struct Cas {
    const char* chemin;
    const char* mime;  // nullptr: not served
  };
  // The refused rows pin an exact match: a missing leading slash, another case, a trailing slash,
  // a bare "/" or a ".." segment is never turned into "/index.html".
  const Cas cas[] = {
      {"/icones/cadenas.svg", "image/svg+xml"},
      {"/medias/logos/logo-atelier-mobile-hdr.svg", "image/svg+xml"},
      {"/medias/logos/logo-atelier-mobile-512.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/icon-192.png", "image/png"},
      {"index.html", nullptr},
      {"/INDEX.HTML", nullptr},
      {"/index.html/", nullptr},
      {"/", nullptr},
      {"", nullptr},
      {"/../index.html", nullptr},
      {"/icones/inexistant.svg", nullptr},
  };
  for (const auto& c : cas) {
    auto asset = talven::assets::resoudre(c.chemin);
    if (c.mime == nullptr) {
      EXPECT_FALSE(asset.has_value()) << c.chemin;
    } else {
      ASSERT_TRUE(asset.has_value()) << c.chemin;
      EXPECT_EQ(asset->mime, c.mime) << c.chemin;
      EXPECT_FALSE(asset->octets.empty()) << c.chemin;
    }
  }
}

}  // namespace
