/*
 * Plays whole save scenarios against the piece-by-piece saver, then compares the files on disk
 * with the expected set. A save is begun, fed Base64 pieces and finished, or else it ends through
 * a bad piece, an abandon, a silence or the destruction of the saver. Scenarios are data: small
 * builders make the steps, and one loop runs them with a clock it controls. A second test pins the
 * error messages.
 */
#include "files/fichiers.h"

#include "aide.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using talven::essais::DossierTemporaire;
using talven::essais::lireFichier;
using talven::files::EnregistrementsProgressifs;

// One step of a save scenario: `save` names which of the scenario's saves it acts on.
struct Etape {
  enum Quoi { Commencer, Ajouter, Terminer, Abandonner, Attendre, FermerFenetre } quoi;
  // A number chosen by the scenario; the loop maps it to the id returned by commencer.
  int save = 0;
  std::string texte;  // Commencer: the file name; Ajouter: the Base64 piece
  // Checked for Ajouter, Terminer and Abandonner only: Commencer must always succeed here, and the
  // last two kinds give no result.
  bool reussit = true;
  int minutes = 0;
};

Etape commencer(int save, std::string nom) { return {Etape::Commencer, save, std::move(nom)}; }
Etape ajouter(int save, std::string base64, bool reussit = true) {
  return {Etape::Ajouter, save, std::move(base64), reussit};
}
Etape terminer(int save, bool reussit = true) { return {Etape::Terminer, save, {}, reussit}; }
// Takes no outcome, because an abandon is expected to succeed even when the save is already over.
Etape abandonner(int save) { return {Etape::Abandonner, save}; }
Etape attendre(int minutes) { return {Etape::Attendre, 0, {}, true, minutes}; }
Etape fermerFenetre() { return {Etape::FermerFenetre}; }

// Every regular file under `racine`, by path relative to it (generic form), with its content.
std::map<std::string, std::string> fichiersSous(const std::filesystem::path& racine) {
  std::map<std::string, std::string> tout;
  for (const auto& e : std::filesystem::recursive_directory_iterator(racine)) {
    if (!e.is_regular_file()) continue;
    // The generic form uses "/" on every platform, so the tables can hold one spelling. The
    // characters are copied one by one because u8string may be made of char8_t, which does not
    // convert to std::string.
    auto u8 = std::filesystem::relative(e.path(), racine).generic_u8string();
    tout[std::string(u8.begin(), u8.end())] = lireFichier(e.path());
  }
  return tout;
}

TEST(EnregistrementsProgressifs, TableDesScenarios) {
  struct Cas {
    const char* nom;
    // The base folder, under the test's temporary folder (UTF-8).
    const char* base;
    // Files put in place before the first step, with paths relative to the base folder.
    std::map<std::string, std::string> avant;
    std::vector<Etape> etapes;
    // Every file under the base folder at the end: nothing else, no temporary file.
    std::map<std::string, std::string> apres;
  };
  // Silence is counted from the last command of a save: 10 minutes end it, yet two waits of 9 pass
  // because the piece between them restarts the count. When two saves share a name, save 1 first
  // leaves "DEF", then save 0 replaces it with "ABC". In "é/x.json" the letter and the separator
  // each become "_", hence "__x.json"; a name that still holds ".." takes the default, PDF ending
  // included.
  const Cas cas[] = {
      // "QUJD" = "ABC", "REVG" = "DEF", "R0g=" = "GH"
      {"pieces in order",
       "docs",
       {},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), ajouter(0, "REVG"), ajouter(0, "R0g="), terminer(0)},
       {{"TALVEN/a.json", "ABCDEFGH"}}},
      {"empty piece and no piece at all",
       "docs",
       {},
       {commencer(0, "a.json"), ajouter(0, ""), ajouter(0, "QUJD"), ajouter(0, ""), terminer(0),
        commencer(1, "vide.json"), terminer(1)},
       {{"TALVEN/a.json", "ABC"}, {"TALVEN/vide.json", ""}}},
      {"invalid piece mid-way: no file, the save is over",
       "docs",
       {},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), ajouter(0, "QU\nJD", false), ajouter(0, "REVG", false),
        terminer(0, false)},
       {}},
      {"failure mid-way keeps the earlier file of that name",
       "docs",
       {{"TALVEN/a.json", "ancien"}},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), ajouter(0, "*", false), terminer(0, false)},
       {{"TALVEN/a.json", "ancien"}}},
      {"move into place fails: the final name is a folder",
       "docs",
       {{"TALVEN/dossier.json/x", "x"}},
       {commencer(0, "dossier.json"), ajouter(0, "QUJD"), terminer(0, false)},
       {{"TALVEN/dossier.json/x", "x"}}},
      {"abandoned by the page",
       "docs",
       {},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), abandonner(0), terminer(0, false), abandonner(0)},
       {}},
      {"abandoned by silence, seen at the next command",
       "docs",
       {},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), attendre(10), commencer(1, "b.json"), ajouter(0, "REVG", false),
        terminer(1)},
       {{"TALVEN/b.json", ""}}},
      {"a slow page is not silence",
       "docs",
       {},
       {commencer(0, "a.json"), attendre(9), ajouter(0, "QUJD"), attendre(9), ajouter(0, "REVG"), terminer(0)},
       {{"TALVEN/a.json", "ABCDEF"}}},
      {"window closed mid-save",
       "docs",
       {},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), commencer(1, "b.json"), fermerFenetre()},
       {}},
      {"same name twice at once: the last finished wins",
       "docs",
       {},
       {commencer(0, "a.json"), commencer(1, "a.json"), ajouter(0, "QUJD"), ajouter(1, "REVG"), terminer(1),
        terminer(0)},
       {{"TALVEN/a.json", "ABC"}}},
      {"an existing file is replaced only at the end",
       "docs",
       {{"TALVEN/a.json", "ancien"}},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), terminer(0)},
       {{"TALVEN/a.json", "ABC"}}},
      {"names sanitised as for a whole-file save",
       "docs",
       {},
       {commencer(0, "sauvegarde é/../x.json"), ajouter(0, "QUJD"), terminer(0)},
       {{"TALVEN/document-talven.pdf", "ABC"}}},
      {"a separator never leaves the folder",
       "docs",
       {},
       {commencer(0, "é/x.json"), ajouter(0, "QUJD"), terminer(0)},
       {{"TALVEN/__x.json", "ABC"}}},
      {"non-ASCII base folder",
       "Documents de Zoé",
       {},
       {commencer(0, "a.json"), ajouter(0, "QUJD"), terminer(0)},
       {{"TALVEN/a.json", "ABC"}}},
  };
  for (const auto& c : cas) {
    DossierTemporaire tmp;
    // u8path reads the table's text as UTF-8, which the accented base folder needs where the
    // native narrow encoding is another.
    auto base = tmp.chemin() / std::filesystem::u8path(c.base);
    for (const auto& [chemin, contenu] : c.avant) {
      std::filesystem::create_directories((base / std::filesystem::u8path(chemin)).parent_path());
      talven::essais::ecrireFichier(base / std::filesystem::u8path(chemin), contenu);
    }
    // A clock that moves only on Attendre, so ten minutes cost no real time. The saver's lambda
    // refers to it, so it is declared first and destroyed last.
    auto maintenant = std::chrono::steady_clock::time_point{};
    // Held by pointer so that FermerFenetre can destroy it in the middle of a scenario.
    auto progressifs = std::make_unique<EnregistrementsProgressifs>([&maintenant] { return maintenant; });
    std::map<int, std::string> ids;
    std::vector<std::string> ouverts;
    talven::files::Ouvreur ouvreur = [&ouverts](const std::string& cible) {
      ouverts.push_back(cible);
      return std::optional<std::string>();
    };
    for (std::size_t i = 0; i < c.etapes.size(); ++i) {
      const auto& e = c.etapes[i];
      const std::string ou = std::string(c.nom) + ", step " + std::to_string(i);
      talven::bridge::Resultat r;
      switch (e.quoi) {
        case Etape::Commencer:
          // The empty folder name falls back to TALVEN, which is why every expected path starts
          // with it.
          r = progressifs->commencer("", e.texte, base);
          // Stops the test on failure, since the id is read just below and used by the later
          // steps.
          ASSERT_TRUE(r.ok) << ou << " : " << r.erreur;
          ids[e.save] = *r.valeur;
          continue;
        case Etape::Ajouter: r = progressifs->ajouter(ids[e.save], e.texte); break;
        case Etape::Terminer:
          r = progressifs->terminer(ids[e.save], false, ouvreur);
          if (r.ok) {
            auto u8 = (base / "TALVEN").u8string();
            // The path handed back must start with the target folder, spelled in UTF-8.
            EXPECT_EQ(r.valeur->rfind(std::string(u8.begin(), u8.end()), 0), 0u) << ou << " : " << *r.valeur;
          }
          break;
        case Etape::Abandonner: r = progressifs->abandonner(ids[e.save]); break;
        case Etape::Attendre: maintenant += std::chrono::minutes(e.minutes); continue;
        // Destruction alone has to remove the unfinished files. No step may follow it, as the
        // pointer is now null.
        case Etape::FermerFenetre: progressifs.reset(); continue;
      }
      EXPECT_EQ(r.ok, e.reussit) << ou << " : " << r.erreur;
    }
    // Compared before abandonnerTout, so a temporary file left by a scenario is still there to be
    // seen. The base folder must exist for this walk; commencer creates it even when no file
    // remains.
    EXPECT_EQ(fichiersSous(base), c.apres) << c.nom;
    EXPECT_TRUE(ouverts.empty()) << c.nom;
    // Null after FermerFenetre, where nothing is left to count.
    if (progressifs) {
      progressifs->abandonnerTout();
      EXPECT_EQ(progressifs->enCours(), 0u) << c.nom;
    }
  }
}

// Covers what the scenarios leave out, since they check success or failure but not the wording.
TEST(EnregistrementsProgressifs, ErreursEnFrancais) {
  DossierTemporaire tmp;
  EnregistrementsProgressifs progressifs;
  talven::essais::ecrireFichier(tmp.chemin() / "fichier", "x");
  auto r = progressifs.commencer("TALVEN", "a.json", tmp.chemin() / "fichier");
  EXPECT_EQ(r.erreur.rfind("Création dossier impossible : ", 0), 0u) << r.erreur;
  EXPECT_EQ(progressifs.ajouter("inconnu", "QUJD").erreur, "Enregistrement inconnu ou abandonné");
  auto id = *progressifs.commencer("TALVEN", "a.json", tmp.chemin()).valeur;
  EXPECT_EQ(progressifs.ajouter(id, "QU JD").erreur, "Caractère base64 invalide");
  // The bad piece above ended the save, so its id is now unknown. The empty opener is therefore
  // never called.
  EXPECT_EQ(progressifs.terminer(id, false, {}).erreur, "Enregistrement inconnu ou abandonné");
}

}  // namespace
