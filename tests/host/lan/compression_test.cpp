// gzip pieces laid end to end, the Accept-Encoding and If-None-Match readings, and the
// caches that must compress a content once, not once per request.
#include "gzip.h"
#include "lan/cache_snapshot.h"
#include "lan/compression.h"
#include "lan/statique.h"

#include <gtest/gtest.h>

namespace talven::lan {
namespace {

using test::inflerGzip;

TEST(Compression, SegmentsBoutABout) {
  std::string grand;
  for (int i = 0; i < 20000; ++i) grand += "{\"id\":\"" + std::to_string(i) + "\",\"client\":\"Client\"},";
  struct Cas {
    const char* nom;
    std::vector<std::string> morceaux;
  } cas[] = {
      {"un seul", {"{\"ok\":true}"}},
      {"vide au milieu", {"{\"a\":", "", "1}"}},
      {"tout vide", {""}},
      {"grand morceau entre deux petits", {"[", grand, "]"}},
      {"octets quelconques", {std::string("\0\xff\x80\x1f\x8b", 5), "é"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::string attendu, gz(enteteGzip());
    SegmentDeflate cumul;
    for (const auto& m : c.morceaux) {
      attendu += m;
      auto segment = deflaterSegment(m, kNiveauCache);
      gz += segment.octets;
      enchainer(cumul, segment);
    }
    gz += finGzip(cumul.crc, cumul.taille);
    EXPECT_EQ(inflerGzip(gz), attendu);
    EXPECT_EQ(inflerGzip(gzip(attendu)), attendu);
  }
  // The CRC is checked by the reader: a wrong one must not pass for a good body.
  auto segment = deflaterSegment("abc", kNiveauTete);
  EXPECT_EQ(inflerGzip(std::string(enteteGzip()) + segment.octets + finGzip(segment.crc ^ 1, 3)), std::nullopt);
}

TEST(Compression, AcceptEncoding) {
  struct Cas {
    const char* valeur;
    bool gzip;
  } cas[] = {
      {"", false},
      {"gzip", true},
      {"gzip, deflate", true},
      {"GZip", true},
      {"x-gzip", true},
      {"deflate, br", false},
      {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;Q=0", false},
      {"gzip;q=0.001", true},
      {"gzip;q=1.000", true},
      {"gzip ; q = 0.5", true},
      {"gzip;q=1.5", false},  // not a weight: counts as zero
      {"gzip;q=0.0001", false},
      {"gzip;q=abc", false},
      {"gzip;q=", false},
      {"gzip;level=1", true},  // other parameters are not weights
      {"*", true},
      {"*;q=0", false},
      {"identity, *;q=0.5", true},
      {"gzip;q=0, *", false},  // named with zero: refused whatever "*" says
      {"*;q=0, gzip", true},
      {"gzip, gzip;q=0", false},
      {"gzipx", false},
      {"identity", false},
      {" , ,gzip", true},
  };
  for (const auto& c : cas) EXPECT_EQ(accepteGzip(c.valeur), c.gzip) << c.valeur;
}

TEST(Compression, IfNoneMatch) {
  const std::string v = "W/\"abc\"";
  struct Cas {
    const char* valeur;
    bool correspond;
  } cas[] = {
      {"W/\"abc\"", true}, {"\"abc\"", true}, {"\"x\", W/\"abc\"", true}, {"*", true}, {"", false}, {"\"abd\"", false},
      {"W/\"ab\"", false}, {"abc", false},    {"W/abc", false},
  };
  for (const auto& c : cas) EXPECT_EQ(correspondValidateur(c.valeur, v), c.correspond) << c.valeur;
  EXPECT_FALSE(correspondValidateur("*", ""));  // no validator: nothing matches
}

// The large parts are shared by the answers of one content: same objects, not copies.
TEST(Compression, SnapshotCompresseUneFoisParContenu) {
  CacheSnapshot cache([](std::span<unsigned char> o) {
    for (auto& b : o) b = static_cast<unsigned char>(std::rand());
    return true;
  });
  VueSnapshot vue;
  vue.compte = {{"id", "c1"}};
  vue.revision = 7;
  vue.structure = std::make_shared<const json>(json{{"nomOrganisme", "A"}});
  vue.tombstones = std::make_shared<const json>(json::array());
  vue.tables = tablesDepuisJson(json{{"reparations_atelier", {{{"id", "r1"}}}}, {"stock_pieces", json::array()}});
  Requete gzip;
  gzip.accepteEncodage = "gzip";
  auto a = cache.repondre(vue, gzip);
  vue.revision = 8;  // a publication that changed nothing but the revision
  auto b = cache.repondre(vue, gzip);
  ASSERT_EQ(a.suite.size(), b.suite.size());
  for (std::size_t i = 0; i + 1 < a.suite.size(); ++i) EXPECT_EQ(a.suite[i].get(), b.suite[i].get()) << i;
  EXPECT_EQ(a.validateur, b.validateur);
  EXPECT_EQ(*inflerGzip(b.corpsComplet()),
            R"({"compte":{"id":"c1"},"ok":true,"revision":8,"structure":{"nomOrganisme":"A"},)"
            R"("tables":{"reparations_atelier":[{"id":"r1"}],"stock_pieces":[]},"tombstones":[]})");

  // One table changes: only its part is made again. Parts: structure, then per table "[",
  // its records, "]", then tombstones.
  remplacerOuAjouter(vue.tables, "stock_pieces", versEnregistrement(json{{"id", "p1"}}));
  auto c = cache.repondre(vue, gzip);
  EXPECT_NE(c.validateur, b.validateur);
  ASSERT_EQ(c.suite.size(), b.suite.size() + 1);
  for (std::size_t i : {0, 1, 2, 3, 4}) EXPECT_EQ(c.suite[i].get(), b.suite[i].get()) << i;
  EXPECT_EQ(c.suite[6].get(), b.suite[5].get());  // "]" of stock_pieces
  EXPECT_EQ(json::parse(*inflerGzip(c.corpsComplet()))["tables"]["stock_pieces"], json::parse(R"([{"id":"p1"}])"));
}

// A large table is cached in pieces: one changed record makes only its piece again, and a
// publication of equal records keeps the working copy's objects.
TEST(Compression, GrandeTableParMorceaux) {
  auto table = [](int n, int change) {
    json liste = json::array();
    for (int i = 0; i < n; ++i) liste.push_back({{"id", "r" + std::to_string(i)}, {"v", i == change ? 1 : 0}});
    return tablesDepuisJson(json{{"reparations_atelier", liste}});
  };
  CacheSnapshot cache([](std::span<unsigned char> o) {
    for (auto& b : o) b = static_cast<unsigned char>(std::rand());
    return true;
  });
  VueSnapshot vue;
  vue.compte = json::object();
  vue.structure = std::make_shared<const json>(json::object());
  vue.tombstones = std::make_shared<const json>(json::array());
  vue.tables = table(2500, -1);
  Requete gzip;
  gzip.accepteEncodage = "gzip";
  auto avant = cache.repondre(vue, gzip);

  // The owner publishes again with record 1500 changed.
  auto publiees = table(2500, 1500);
  reprendreTablesInchangees(publiees, vue.tables);
  const auto& neuve = *publiees.at("reparations_atelier").liste;
  const auto& ancienne = *vue.tables.at("reparations_atelier").liste;
  EXPECT_EQ(neuve[0].get(), ancienne[0].get());
  EXPECT_NE(neuve[1500].get(), ancienne[1500].get());
  EXPECT_EQ(neuve[2499].get(), ancienne[2499].get());
  vue.tables = publiees;
  auto apres = cache.repondre(vue, gzip);
  // structure, "[", three pieces of 1000, "]", tombstones, then the trailer.
  ASSERT_EQ(avant.suite.size(), 8u);
  ASSERT_EQ(apres.suite.size(), 8u);
  std::vector<bool> memes;
  for (std::size_t i = 0; i + 1 < apres.suite.size(); ++i) memes.push_back(avant.suite[i] == apres.suite[i]);
  EXPECT_EQ(memes, (std::vector<bool>{true, true, true, false, true, true, true}));
  EXPECT_NE(avant.validateur, apres.validateur);
  EXPECT_EQ(json::parse(*inflerGzip(apres.corpsComplet()))["tables"]["reparations_atelier"][1500]["v"], 1);

  // The same records again: the whole list is the working copy's, so nothing changes.
  auto encore = table(2500, 1500);
  reprendreTablesInchangees(encore, vue.tables);
  EXPECT_EQ(encore.at("reparations_atelier").liste, vue.tables.at("reparations_atelier").liste);
}

TEST(Compression, FichierStatiqueCompresseUneFois) {
  CacheGzip cache;
  std::string js(5000, 'a');
  auto premier = cache.gzip("/app.js", js);
  ASSERT_TRUE(premier);
  EXPECT_EQ(cache.gzip("/app.js", js).get(), premier.get());
  EXPECT_EQ(inflerGzip(*premier), js);
  auto change = cache.gzip("/app.js", js + "b");  // the file changed in the folder
  ASSERT_TRUE(change);
  EXPECT_NE(change.get(), premier.get());
  EXPECT_EQ(inflerGzip(*change), js + "b");
  EXPECT_EQ(cache.gzip("/image.png", "\x89PNG"), nullptr);  // gzip would not be smaller
}

// The index page is compressed as marked, and only for readers that accept gzip.
TEST(Compression, IndexMarqueCompresse) {
  std::string html = "<html><head><title>Atelier</title></head><body>";
  for (int i = 0; i < 100; ++i) html += "<p>Ligne " + std::to_string(i) + "</p>";
  html += "</body></html>";
  SourcesStatiques sources;
  sources.resolveur = [html](std::string_view c) -> std::optional<assets::Asset> {
    if (c != "/index.html") return std::nullopt;
    return assets::Asset{html, "text/html; charset=utf-8"};
  };
  auto brut = servirStatique(sources, "/rejoindre-equipe", false);
  auto gz = servirStatique(sources, "/rejoindre-equipe", true);
  EXPECT_EQ(brut.corpsComplet(), marquerIndex(html));
  EXPECT_EQ(brut.encodage, "");
  EXPECT_EQ(gz.encodage, "gzip");
  EXPECT_LT(gz.tailleCorps(), brut.tailleCorps());
  EXPECT_EQ(inflerGzip(gz.corpsComplet()), marquerIndex(html));
  EXPECT_EQ(servirStatique(sources, "/", true).suite.at(0).get(), gz.suite.at(0).get());  // compressed once
}

}  // namespace
}  // namespace talven::lan
