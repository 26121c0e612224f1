// Start-up: the LAN state, the command dispatcher, then the window.
#include "assets/assets.h"
#include "bridge/bridge.h"
#include "files/ancre.h"
#include "files/fichiers.h"
#include "files/sauvegarde_auto.h"
#include "lan/lan.h"
#include "platform/chemins.h"
#include "platform/fenetre.h"
#include "platform/systeme.h"

#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kErreurDemarrage = "Erreur au démarrage de l'application TALVEN";

// The only switch: WebKitWebDriver passes it when it starts us. Anything else is ignored.
bool automationDemandee(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program's own name. The match is exact, so "--automation=1"
  // does not count.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  }
  return false;
}

}  // namespace

// Returns 0 only when the window ran and closed normally. Every exception caught here is shown to
// the user and ends in 1.
int main(int argc, char** argv) {
  using namespace talven;
  // Declared outside the try so both handlers can read it. While it is false, a failure is
  // reported on stderr alone, without a dialog.
  bool affichage = false;
  try {
    auto runtime = lan::creerRuntime(&assets::resoudre);
    bridge::Dispatcher dispatcher;
    // Shared by the file commands and the automatic-save commands; main keeps its own reference to
    // abandon unfinished saves after the window closes.
    auto progressifs = std::make_shared<files::EnregistrementsProgressifs>();
    files::enregistrerCommandes(dispatcher, &platform::ouvrirAvecApplicationParDefaut, progressifs);
    lan::enregistrerCommandes(dispatcher, runtime);
    auto papier = std::make_shared<files::PapierSuivant>();
    files::enregistrerCommandeImpression(dispatcher, papier);

    auto donnees = platform::dossierDonneesLocales();
    // Must come before the first *donnees, since dereferencing an empty optional is undefined.
    if (!donnees) throw std::runtime_error("aucun dossier de données utilisateur");
    files::enregistrerCommandesAncre(dispatcher, *donnees / "TALVEN");
    auto sauvegardes =
        std::make_shared<files::SauvegardesAuto>(*donnees / "TALVEN" / files::kFichierReglageSauvegardeAuto,
                                                 platform::dossierBaseEnregistrement() / "TALVEN Atelier Mobile Pro");
    files::enregistrerCommandesSauvegardeAuto(dispatcher, sauvegardes, progressifs, &platform::choisirDossierSysteme);
    if (!assets::resoudre("/index.html")) throw std::runtime_error("page embarquée introuvable");

    affichage = platform::initialiserAffichage();
    if (!affichage) throw std::runtime_error("aucun écran graphique disponible");

    platform::ConfigFenetre config;
    config.titre = "TALVEN Atelier Mobile Pro";
    config.dossierDonnees = *donnees / "TALVEN" / "webview";
    config.automation = automationDemandee(argc, argv);
    // The lambda holds its own reference to the paper that the print command also shares. The pair
    // is width then height, so a page 80 mm wide and 200 mm high gives {80, 200}.
    config.papierSuivant = [papier]() -> std::optional<std::pair<double, double>> {
      auto p = papier->prendre();
      if (!p) return std::nullopt;
      return std::pair{p->largeurMm, p->hauteurMm};
    };
    // Blocks until the window closes. The error is held rather than thrown at once, so the two
    // closing steps below also run when the window could not be created.
    auto erreur = platform::executerFenetre(config, dispatcher, &assets::resoudre);
    // The window is gone: a file still being saved in pieces is removed, and the last
    // LAN state reaches its file before the process ends.
    progressifs->abandonnerTout();
    lan::arreterAvantSortie(*runtime);
    if (erreur) throw std::runtime_error(*erreur);
    return 0;
  } catch (const std::exception& e) {
    platform::afficherErreurFatale(kErreurDemarrage, e.what(), affichage);
  } catch (...) {
    // Something other than a std::exception carries no text to show; the empty cause leaves out
    // the "Cause" line.
    platform::afficherErreurFatale(kErreurDemarrage, "", affichage);
  }
  return 1;
}
