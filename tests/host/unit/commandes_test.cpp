/*
 * Drives the host's commands by name with JSON arguments and checks the reply as well as the
 * effect on disk. The fixture registers the file commands with an opener that only records its
 * targets, and points USERPROFILE at a temporary folder so that saves land under its Documents.
 * Its tests send their commands through one helper that blocks until the reply callback has run.
 * The last test builds a dispatcher of its own to check a command that is still running when the
 * dispatcher is destroyed.
 */
#include "bridge/bridge.h"
#include "files/fichiers.h"

#include "aide.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using nlohmann::json;
using talven::essais::DossierTemporaire;
using talven::essais::Environnement;

class CommandesHote : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty optional from the opener means the launch succeeded; a text would be the error.
    talven::files::enregistrerCommandes(dispatcher, [this](const std::string& cible) {
      lances.push_back(cible);
      return std::optional<std::string>();
    });
  }

  // Goes through the asynchronous path the window uses and waits for the one reply.
  talven::bridge::Resultat invoquer(const std::string& nom, const json& args) {
    std::mutex verrou;
    std::condition_variable fini;
    std::optional<talven::bridge::Resultat> resultat;
    // The callback writes to locals of this function by reference, which holds only because the
    // function does not return before the reply is in. Notifying with the lock held keeps the
    // waiting thread from leaving, and destroying `fini`, while notify_one is still running.
    dispatcher.invoquer(nom, args, [&](talven::bridge::Resultat r) {
      std::lock_guard<std::mutex> garde(verrou);
      resultat = std::move(r);
      fini.notify_one();
    });
    // Locked only after the call, so a reply delivered on this very thread can take the mutex
    // without a deadlock.
    std::unique_lock<std::mutex> attente(verrou);
    // The predicate covers a reply that came before the wait began, as well as spurious wake-ups.
    fini.wait(attente, [&] { return resultat.has_value(); });
    return *resultat;
  }

  // Must stay declared before `env`, whose initialiser reads its path: members are built in
  // declaration order.
  DossierTemporaire tmp;
  Environnement env{{{"USERPROFILE", tmp.chemin().string()}, {"LOCALAPPDATA", std::nullopt}}};
  talven::bridge::Dispatcher dispatcher;
  std::vector<std::string> lances;
};

// Starts from one valid set of arguments and spoils a single one at a time, so each message can be
// tied to its cause. Refusals must leave neither a file nor a launch behind.
TEST_F(CommandesHote, RefusSansExecution) {
  const json valides = {
      {"dossierApp", "TALVEN"}, {"nomFichier", "a.txt"}, {"contenuBase64", "QUJD"}, {"ouvrirApres", true}};
  auto sans = [&](const char* cle) {
    auto a = valides;
    a.erase(cle);
    return a;
  };
  auto avec = [&](const char* cle, json valeur) {
    auto a = valides;
    a[cle] = std::move(valeur);
    return a;
  };
  struct Cas {
    std::string nom;
    json args;
    std::string erreur;
  };
  // Command names are case-sensitive, and types are not converted: neither "true" nor 1 passes for
  // a boolean. An array holds no named argument, so the first one required, dossierApp, is
  // reported missing. The id "x" passes the argument checks and is refused by the command itself.
  const Cas cas[] = {
      {"commande_inconnue", json::object(), "Commande inconnue : commande_inconnue."},
      {"Enregistrer_Fichier_Local", valides, "Commande inconnue : Enregistrer_Fichier_Local."},
      {"LIRE_SOURCE_APPAREIL", json::object(), "Commande inconnue : LIRE_SOURCE_APPAREIL."},
      {"enregistrer_fichier_local", sans("ouvrirApres"),
       "Argument manquant « ouvrirApres » pour la commande enregistrer_fichier_local."},
      {"enregistrer_fichier_local", avec("ouvrirApres", "true"),
       "Argument « ouvrirApres » invalide pour la commande enregistrer_fichier_local : un booléen est attendu."},
      {"enregistrer_fichier_local", avec("ouvrirApres", 1),
       "Argument « ouvrirApres » invalide pour la commande enregistrer_fichier_local : un booléen est attendu."},
      {"enregistrer_fichier_local", sans("contenuBase64"),
       "Argument manquant « contenuBase64 » pour la commande enregistrer_fichier_local."},
      {"enregistrer_fichier_local", avec("nomFichier", nullptr),
       "Argument « nomFichier » invalide pour la commande enregistrer_fichier_local : un texte est attendu."},
      {"enregistrer_fichier_local", json::array(),
       "Argument manquant « dossierApp » pour la commande enregistrer_fichier_local."},
      {"ouvrir_url_externe", json::object(), "Argument manquant « url » pour la commande ouvrir_url_externe."},
      {"commencer_fichier_local",
       {{"dossierApp", "TALVEN"}},
       "Argument manquant « nomFichier » pour la commande commencer_fichier_local."},
      {"ajouter_fichier_local",
       {{"id", 1}, {"contenuBase64", ""}},
       "Argument « id » invalide pour la commande ajouter_fichier_local : un texte est attendu."},
      {"terminer_fichier_local",
       {{"id", "x"}},
       "Argument manquant « ouvrirApres » pour la commande terminer_fichier_local."},
      {"terminer_fichier_local", {{"id", "x"}, {"ouvrirApres", false}}, "Enregistrement inconnu ou abandonné"},
      {"abandonner_fichier_local", json::object(),
       "Argument manquant « id » pour la commande abandonner_fichier_local."},
      {"ouvrir_url_externe",
       {{"url", json::array({"https://wa.me/1"})}},
       "Argument « url » invalide pour la commande ouvrir_url_externe : un texte est attendu."},
  };
  for (const auto& c : cas) {
    auto r = invoquer(c.nom, c.args);
    EXPECT_FALSE(r.ok) << c.nom << " " << c.args.dump();
    EXPECT_EQ(r.erreur, c.erreur) << c.nom << " " << c.args.dump();
  }
  // The fixture never creates Documents, so its presence here would betray a write.
  EXPECT_FALSE(std::filesystem::exists(tmp.chemin() / "Documents")) << "un appel refusé a écrit quelque chose";
  EXPECT_TRUE(lances.empty());

  // The unspoiled arguments go last and succeed, which shows that the refusals above came from the
  // altered argument.
  auto r = invoquer("enregistrer_fichier_local", valides);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(*r.valeur, (tmp.chemin() / "Documents" / "TALVEN" / "a.txt").string());
  EXPECT_EQ(talven::essais::lireFichier(*r.valeur), "ABC");
  EXPECT_EQ(lances, std::vector<std::string>{*r.valeur});
}

// The id in the first reply ties the later commands to the save. Each piece is decoded and
// appended in turn: "QUJD" gives "ABC", "REVG" gives "DEF".
TEST_F(CommandesHote, EnregistrementEnMorceaux) {
  auto debut =
      invoquer("commencer_fichier_local", {{"dossierApp", "TALVEN Atelier Mobile Pro"}, {"nomFichier", "s.json"}});
  ASSERT_TRUE(debut.ok) << debut.erreur;
  for (const char* morceau : {"QUJD", "REVG"}) {
    auto r = invoquer("ajouter_fichier_local", {{"id", *debut.valeur}, {"contenuBase64", morceau}});
    ASSERT_TRUE(r.ok) << r.erreur;
  }
  auto fin = invoquer("terminer_fichier_local", {{"id", *debut.valeur}, {"ouvrirApres", false}});
  ASSERT_TRUE(fin.ok) << fin.erreur;
  EXPECT_EQ(*fin.valeur, (tmp.chemin() / "Documents" / "TALVEN Atelier Mobile Pro" / "s.json").string());
  EXPECT_EQ(talven::essais::lireFichier(*fin.valeur), "ABCDEF");
  // Abandoning a save that is already finished still succeeds, so the page need not know whether
  // it has ended.
  EXPECT_TRUE(invoquer("abandonner_fichier_local", {{"id", *debut.valeur}}).ok);
}

// The command takes no argument: an empty object, null and an unneeded key are all accepted.
TEST_F(CommandesHote, SourceAppareilToujoursUnTexte) {
  for (const json& args : {json::object(), json(nullptr), json{{"inutile", 1}}}) {
    auto r = invoquer("lire_source_appareil", args);
    ASSERT_TRUE(r.ok) << args.dump();
    ASSERT_TRUE(r.valeur.has_value());
    EXPECT_FALSE(r.valeur->empty());
  }
}

// A heavy command's worker used to keep a pointer into the dispatcher's table: a
// dispatcher gone before the worker finished left it running freed code and data.
TEST(Dispatcher, CommandeLourdeSurvitAuDispatcher) {
  // Holds the command back until the dispatcher is gone. The future is shared because the lambda
  // keeps a copy of it, and a plain std::future cannot be copied.
  std::promise<void> feu;
  auto attente = feu.get_future().share();
  std::promise<talven::bridge::Resultat> reponse;
  {
    talven::bridge::Dispatcher dispatcher;
    std::string texte(200, 'z');  // on the heap, so a freed copy would show
    // `true` makes the command heavy, run away from the calling thread. Run in place,
    // attente.wait() would block invoquer and feu.set_value() would never be reached.
    dispatcher.enregistrer({"lente", {}, true, [attente, texte](const json&) {
                              attente.wait();
                              return talven::bridge::Resultat::succes(texte);
                            }});
    // `reponse` is captured by reference and so is declared outside the block: the reply arrives
    // after the block has ended.
    dispatcher.invoquer("lente", json::object(), [&](talven::bridge::Resultat r) { reponse.set_value(std::move(r)); });
  }
  feu.set_value();
  auto r = reponse.get_future().get();
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.valeur, std::string(200, 'z'));
}

}  // namespace
