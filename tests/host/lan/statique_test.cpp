// Static page look-ups: embedded assets first, then the fallback folder, never outside it.
#include "lan/statique.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#ifdef _WIN32
#include <windows.h>
#endif

namespace talven::lan {
namespace {

namespace fs = std::filesystem;

// The table is moved into the returned function, which then owns it and can outlive the caller's
// copy. Paths must match a key exactly, leading slash included; a miss gives nothing, which lets
// the look-up go on to the fallback folder.
ResolveurAssets tableAssets(std::map<std::string, assets::Asset> table) {
  return [table = std::move(table)](std::string_view chemin) -> std::optional<assets::Asset> {
    auto it = table.find(std::string(chemin));
    if (it == table.end()) return std::nullopt;
    return it->second;
  };
}

class Statique : public ::testing::Test {
 protected:
  // The fallback folder is dist. secret.txt lies beside it, and lien.txt inside it points there,
  // so a 404 for either route shows a refusal and not just a file that does not exist.
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. The folder is cleared
    // first, in case an earlier run left one behind.
    racine_ = fs::temp_directory_path() / ("talven-statique-" + std::to_string(::getpid()));
    fs::remove_all(racine_);
    fs::create_directories(racine_ / "dist" / "sous");
    ecrire(racine_ / "dist" / "secours.css", "body{}");
    // The capital extension checks that the type of a file on disk is found whatever its case.
    ecrire(racine_ / "dist" / "sous" / "image.PNG", "png");
    ecrire(racine_ / "secret.txt", "secret");
    lier(racine_ / "secret.txt", racine_ / "dist" / "lien.txt");
    sources_.resolveur = tableAssets({
        {"/index.html", {"<html><head><title>T</title></head><body></body></html>", "text/html; charset=utf-8"}},
        {"/assets/app-1234.js", {"console.log(1)", "text/javascript"}},
        {"/rejoindre-equipe/guide.pdf", {"%PDF", "application/pdf"}},
    });
    sources_.dossierSecours = racine_ / "dist";
  }
  // remove_all deletes the link itself and does not follow it.
  void TearDown() override { fs::remove_all(racine_); }
  // The stream is a temporary, closed at the end of the statement, so the content is on disk
  // before the next step.
  static void ecrire(const fs::path& chemin, const std::string& contenu) { std::ofstream(chemin) << contenu; }
  static void lier(const fs::path& cible, const fs::path& lien) {
#ifdef _WIN32
    // MinGW's library has no symlink support; a user without the privilege gets no link,
    // and the case then stands for a missing file.
    ::CreateSymbolicLinkW(lien.c_str(), cible.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
#else
    fs::create_symlink(cible, lien);
#endif
  }

  fs::path racine_;
  SourcesStatiques sources_;
};

constexpr const char* kIndexMarque =
    "<html><head><title>T</title><meta name=\"talven-wifi-host\" content=\"1\" /></head><body></body></html>";

// A path whose last segment has no dot gets the marked index, so the dot in "/v1.2/route" does not
// matter. With a dot there must be a real file, except under /rejoindre-equipe, where x.y still
// gets the index. Asking for /index.html by name returns it unmarked. A path with ".." is refused
// even when it would end inside the folder, as "/sous/../secours.css" does.
TEST_F(Statique, ResolutionDesChemins) {
  struct Cas {
    const char* chemin;
    int statut;
    const char* type;
    const char* corps;
  } cas[] = {
      {"/", 200, "text/html; charset=utf-8", kIndexMarque},
      {"/rejoindre-equipe", 200, "text/html; charset=utf-8", kIndexMarque},
      {"/rejoindre-equipe/x.y", 200, "text/html; charset=utf-8", kIndexMarque},
      {"/equipe/membres", 200, "text/html; charset=utf-8", kIndexMarque},  // no dot in the last segment
      {"/v1.2/route", 200, "text/html; charset=utf-8", kIndexMarque},
      {"/api/wifi/login", 200, "text/html; charset=utf-8", kIndexMarque},
      {"/assets/app-1234.js", 200, "text/javascript", "console.log(1)"},
      {"//assets/app-1234.js", 200, "text/javascript", "console.log(1)"},
      {"/index.html", 200, "text/html; charset=utf-8", "<html><head><title>T</title></head><body></body></html>"},
      {"/secours.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/sous/image.PNG", 200, "image/png", "png"},
      {"/manque.js", 404, "text/plain", "Not Found"},
      {"/../secret.txt", 404, "text/plain", "Not Found"},
      {"/sous/../secours.css", 404, "text/plain", "Not Found"},
      {"/..", 404, "text/plain", "Not Found"},
      {"/lien.txt", 404, "text/plain", "Not Found"},  // a link leading out of the folder
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    auto reponse = servirStatique(sources_, c.chemin);
    EXPECT_EQ(reponse.statut, c.statut);
    // Embedded assets keep the type stored with them, here text/javascript, while files from the
    // folder get theirs from the ending.
    EXPECT_EQ(reponse.typeContenu, c.type);
    EXPECT_EQ(reponse.corps, c.corps);
  }
  // The length is given because the text holds a zero byte: 12 characters, the zero, then 4 more
  // make 17. Without it the view would end at the zero and name secours.css, which exists.
  auto nul = servirStatique(sources_, std::string_view("/secours.css\0.png", 17));
  EXPECT_EQ(nul.statut, 404);
}

TEST_F(Statique, IndexManquantOuSansHead) {
  // Neither source has an index: the table is empty and the folder does not exist.
  SourcesStatiques vide{tableAssets({}), racine_ / "absent"};
  auto reponse = servirStatique(vide, "/");
  EXPECT_EQ(reponse.statut, 404);
  EXPECT_EQ(reponse.corps, "index.html introuvable");

  // Without a closing head tag the mark goes in front of everything; with two of them it goes
  // before both. The byte FF is not valid UTF-8 and comes out as the replacement character, EF BF
  // BD.
  struct Cas {
    const char* html;
    const char* attendu;
  } cas[] = {
      {"<p>x</p>", "<meta name=\"talven-wifi-host\" content=\"1\" /><p>x</p>"},
      {"a</head>b</head>", "a<meta name=\"talven-wifi-host\" content=\"1\" /></head>b<meta name=\"talven-wifi-host\" "
                           "content=\"1\" /></head>"},
      {"\xFF</head>", "\xEF\xBF\xBD<meta name=\"talven-wifi-host\" content=\"1\" /></head>"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(marquerIndex(c.html), c.attendu);
  }
}

// Case is ignored, and an unknown ending or none at all gives the general binary type.
TEST(TypeMime, ParTerminaison) {
  struct Cas {
    const char* chemin;
    const char* type;
  } cas[] = {{"a.html", "text/html; charset=utf-8"},
             {"A.HTML", "text/html; charset=utf-8"},
             {"a.js", "application/javascript; charset=utf-8"},
             {"a.mjs", "application/javascript; charset=utf-8"},
             {"a.css", "text/css; charset=utf-8"},
             {"a.svg", "image/svg+xml"},
             {"a.png", "image/png"},
             {"a.jpg", "image/jpeg"},
             {"a.jpeg", "image/jpeg"},
             {"a.json", "application/json; charset=utf-8"},
             {"a.woff2", "font/woff2"},
             {"a.ico", "image/x-icon"},
             {"a.txt", "application/octet-stream"},
             {"a", "application/octet-stream"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    EXPECT_EQ(typeMime(c.chemin), c.type);
  }
}

}  // namespace
}  // namespace talven::lan
