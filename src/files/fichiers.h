// The host's three small services: save a file, open a WhatsApp link, read the device source.
#pragma once

#include "bridge/bridge.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace talven::files {

// Starts the desktop's handler for a path or an address; the system's error text on failure.
using Ouvreur = std::function<std::optional<std::string>(const std::string& cible)>;

inline constexpr const char* kDossierParDefaut = "TALVEN";
inline constexpr const char* kFichierParDefaut = "document-talven.pdf";
inline constexpr const char* kSourceParDefaut = "POSTE-LOCAL-FALLBACK";
inline constexpr std::string_view kAdresseWhatsApp = "https://wa.me/";

struct DemandeEnregistrement {
  std::string dossierApp;
  std::string nomFichier;
  std::string contenuBase64;
  bool ouvrirApres = false;
};

// Writes the decoded bytes to <base>/<dossier>/<fichier>, replacing a file of the
// same name without ever leaving a half-written one; success carries the full path.
bridge::Resultat enregistrerFichierLocal(const DemandeEnregistrement& demande, const std::filesystem::path& base,
                                         const Ouvreur& ouvrir);

// Files saved in pieces (backups, packages): each gets an id at `commencer`, takes
// its decoded pieces in order with `ajouter`, and appears under its final name
// only at `terminer`, with the folder and name rules of enregistrerFichierLocal. A
// failed piece, `abandonner`, a file left without a piece for `kDelaiAbandon`
// (seen at the next command) or the end of this object removes the temporary
// file: no partial file under the final name, nothing left behind.
class EnregistrementsProgressifs {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::minutes kDelaiAbandon{10};

  explicit EnregistrementsProgressifs(Horloge horloge = &std::chrono::steady_clock::now);
  ~EnregistrementsProgressifs();
  EnregistrementsProgressifs(const EnregistrementsProgressifs&) = delete;
  EnregistrementsProgressifs& operator=(const EnregistrementsProgressifs&) = delete;

  // Success carries the id the other calls take.
  bridge::Resultat commencer(std::string_view dossierApp, std::string_view nomFichier,
                             const std::filesystem::path& base);
  // Into a folder the host chose itself (no folder name from the page): `dossier` must
  // exist, `nomFichier` is taken as it is, already checked by the caller.
  bridge::Resultat commencerDans(const std::filesystem::path& dossier, std::string_view nomFichier);
  bridge::Resultat ajouter(std::string_view id, std::string_view contenuBase64);
  // Success carries the full path, as enregistrerFichierLocal's does.
  bridge::Resultat terminer(std::string_view id, bool ouvrirApres, const Ouvreur& ouvrir);
  bridge::Resultat abandonner(std::string_view id);
  // The window closed: every file still being written is removed.
  void abandonnerTout();
  std::size_t enCours() const;

 private:
  struct EnCours;
  void oublierInactifs();
  bridge::Resultat commencerVers(const std::filesystem::path& chemin);

  Horloge horloge_;
  mutable std::mutex verrou_;
  std::map<std::string, std::unique_ptr<EnCours>, std::less<>> enCours_;
};

inline constexpr const char* kErreurEnregistrementInconnu = "Enregistrement inconnu ou abandonné";

// WhatsApp's secure click-to-chat address followed by at least one printable ASCII
// character and nothing else (no blank, no control character).
bool adresseExterneAutorisee(std::string_view url);

bridge::Resultat ouvrirUrlExterne(std::string_view url, const Ouvreur& ouvrir);

// The machine identifier, or "POSTE-LOCAL-FALLBACK"; never fails.
std::string lireSourceAppareil();

// Registers enregistrer_fichier_local, ouvrir_url_externe, lire_source_appareil and
// the piecewise save: commencer_fichier_local, ajouter_fichier_local,
// terminer_fichier_local, abandonner_fichier_local (on `progressifs`, which the
// caller keeps to abandon what is left when the window closes).
void enregistrerCommandes(
    bridge::Dispatcher& dispatcher, Ouvreur ouvrir,
    std::shared_ptr<EnregistrementsProgressifs> progressifs = std::make_shared<EnregistrementsProgressifs>());

// The paper of the next print, for receipts and labels. WebKitGTK lays a print out
// on the dialog's paper whatever the page's own page rule says, so the page names
// the paper just before it prints and the window's next print takes it, once,
// within kDelai; after that the dialog's own paper (A4) applies again.
struct Papier {
  double largeurMm = 0;
  double hauteurMm = 0;
};

// "80x143.5": width and height in millimetres, 10 to 500 mm wide, 10 to 5000 mm
// long, at most one decimal; anything else is refused.
std::optional<Papier> lirePapier(std::string_view texte);

class PapierSuivant {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kDelai{10};

  explicit PapierSuivant(Horloge horloge = &std::chrono::steady_clock::now);
  void demander(Papier papier);
  // The paper asked for within kDelai, forgotten once taken.
  std::optional<Papier> prendre();

 private:
  Horloge horloge_;
  std::mutex verrou_;
  std::optional<Papier> papier_;
  std::chrono::steady_clock::time_point demande_{};
};

// "papier_impression_suivante" {papier: "80x143.5"}.
void enregistrerCommandeImpression(bridge::Dispatcher& dispatcher, std::shared_ptr<PapierSuivant> papier);

}  // namespace talven::files
