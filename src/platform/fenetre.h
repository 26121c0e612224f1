// The application window: one web view showing the embedded page, the command
// bridge, and the switch that lets WebKitWebDriver drive it.
#pragma once

#include "assets/assets.h"
#include "bridge/bridge.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace talven::platform {

using ResolveurAssets = std::function<std::optional<assets::Asset>(std::string_view chemin)>;

struct ConfigFenetre {
  std::string titre;
  int largeur = 1200;
  int hauteur = 800;
  int largeurMin = 360;
  int hauteurMin = 560;
  // Page data (IndexedDB, local storage) lives here and survives restarts.
  std::filesystem::path dossierDonnees;
  bool automation = false;
  // The paper (width, height in mm) the page named for its next print, taken once;
  // nothing for the dialog's own paper.
  std::function<std::optional<std::pair<double, double>>()> papierSuivant;
};

// Connects to the display. False when there is none.
bool initialiserAffichage();

// Opens the window `main`, loads "/index.html" through the private scheme and
// runs the event loop until the window closes. The error text when the window
// could not be created.
std::optional<std::string> executerFenetre(const ConfigFenetre& config, const bridge::Dispatcher& dispatcher,
                                           ResolveurAssets resolveur);

// The system's folder dialog over the window, opened on `initial`; nothing when the
// user cancels. The test executable answers with TALVEN_TEST_DOSSIER instead (empty:
// cancelled) so that a test can drive it.
std::optional<std::filesystem::path> choisirDossierSysteme(const std::filesystem::path& initial);

// Shows a fatal start-up message and its cause: on stderr, and in a dialog when a display is up.
void afficherErreurFatale(const std::string& message, const std::string& cause, bool affichageDisponible);

}  // namespace talven::platform
