// Files saved in pieces: a backup of hundreds of megabytes never crosses the
// bridge, nor sits in the host's memory, as one text.
#include "files/base64.h"
#include "files/fichiers.h"
#include "files/noms.h"
#include "platform/systeme.h"

#include <array>

namespace talven::files {

// One save under way, owned by the map alone. Erasing its entry destroys ecriture before terminer
// was called on it, and that is how a save is dropped throughout this class. derniere moves
// forward only when a piece has been written.
struct EnregistrementsProgressifs::EnCours {
  std::unique_ptr<platform::EcritureProgressive> ecriture;
  std::filesystem::path cible;
  std::chrono::steady_clock::time_point derniere;
};

namespace {

// 128 random bits in hex: an id the page cannot mistake for another save's.
std::optional<std::string> nouvelId() {
  std::array<unsigned char, 16> octets{};
  if (!platform::octetsAleatoires(octets)) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (auto o : octets) {
    // High half first, two characters a byte: 0xA7 becomes "a7", and 16 bytes make an id of 32
    // characters.
    id += kHex[o >> 4];
    id += kHex[o & 0xF];
  }
  return id;
}

}  // namespace

EnregistrementsProgressifs::EnregistrementsProgressifs(Horloge horloge) : horloge_(std::move(horloge)) {}

// Defined here because EnCours is incomplete in the header, and destroying the map's unique_ptr
// values needs the full type.
EnregistrementsProgressifs::~EnregistrementsProgressifs() = default;

// The caller must already hold verrou_, which is not recursive. There is no timer: a stale save
// goes when a later call runs this. A save idle for exactly ten minutes is already dropped.
void EnregistrementsProgressifs::oublierInactifs() {
  auto maintenant = horloge_();
  std::erase_if(enCours_, [&](const auto& e) { return maintenant - e.second->derniere >= kDelaiAbandon; });
}

bridge::Resultat EnregistrementsProgressifs::commencer(std::string_view dossierApp, std::string_view nomFichier,
                                                       const std::filesystem::path& base) {
  auto cible = preparerCible(dossierApp, nomFichier, base);
  if (!cible.erreur.empty()) return bridge::Resultat::echec(cible.erreur);
  return commencerVers(cible.chemin);
}

bridge::Resultat EnregistrementsProgressifs::commencerDans(const std::filesystem::path& dossier,
                                                           std::string_view nomFichier) {
  // Going through u8string makes the path read the bytes as UTF-8 on Windows too, where a plain
  // char string would be taken in the ANSI code page.
  return commencerVers(dossier / std::filesystem::path(std::u8string(nomFichier.begin(), nomFichier.end())));
}

bridge::Resultat EnregistrementsProgressifs::commencerVers(const std::filesystem::path& chemin) {
  // The file is opened and the id drawn before the lock is taken, so a slow disk does not hold up
  // the other saves. If no id can be drawn, ouverture goes out of scope and takes the unfinished
  // write with it.
  auto ouverture = platform::EcritureProgressive::ouvrir(chemin);
  if (!ouverture.ecriture) return bridge::Resultat::echec("Écriture fichier impossible : " + ouverture.erreur);
  auto id = nouvelId();
  if (!id) return bridge::Resultat::echec("Écriture fichier impossible : aucune source aléatoire");
  std::lock_guard<std::mutex> garde(verrou_);
  oublierInactifs();
  enCours_[*id] = std::make_unique<EnCours>(EnCours{std::move(ouverture.ecriture), chemin, horloge_()});
  return bridge::Resultat::succes(*id);
}

bridge::Resultat EnregistrementsProgressifs::ajouter(std::string_view id, std::string_view contenuBase64) {
  std::lock_guard<std::mutex> garde(verrou_);
  oublierInactifs();
  auto trouve = enCours_.find(id);
  if (trouve == enCours_.end()) return bridge::Resultat::echec(kErreurEnregistrementInconnu);
  // Each piece is decoded on its own, with no bits carried over to the next. The sender must
  // therefore cut the text at multiples of four characters, except for the last piece: "QUJDR"
  // yields the three bytes "ABC" and its fifth character is lost.
  auto octets = decoderBase64(contenuBase64);
  if (!octets) {
    // A bad piece ends the whole save. The id is unknown from here on, so the page has to start
    // again with a new one.
    enCours_.erase(trouve);
    return bridge::Resultat::echec(kErreurBase64);
  }
  if (auto erreur = trouve->second->ecriture->ajouter(*octets)) {
    enCours_.erase(trouve);
    return bridge::Resultat::echec("Écriture fichier impossible : " + *erreur);
  }
  trouve->second->derniere = horloge_();
  return bridge::Resultat::rien();
}

bridge::Resultat EnregistrementsProgressifs::terminer(std::string_view id, bool ouvrirApres, const Ouvreur& ouvrir) {
  std::unique_ptr<EnCours> fini;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    oublierInactifs();
    auto trouve = enCours_.find(id);
    if (trouve == enCours_.end()) return bridge::Resultat::echec(kErreurEnregistrementInconnu);
    // Taken out of the map under the lock, then finished outside it: a second call with this id
    // finds nothing, the idle sweep cannot reach it, and neither the final write nor the viewer
    // blocks other saves.
    fini = std::move(trouve->second);
    enCours_.erase(trouve);
  }
  if (auto erreur = fini->ecriture->terminer())
    return bridge::Resultat::echec("Écriture fichier impossible : " + *erreur);
  // The viewer's start-up is not our concern: the file is saved either way.
  if (ouvrirApres) (void)ouvrir(texteChemin(fini->cible));
  return bridge::Resultat::succes(texteChemin(fini->cible));
}

bridge::Resultat EnregistrementsProgressifs::abandonner(std::string_view id) {
  std::lock_guard<std::mutex> garde(verrou_);
  oublierInactifs();
  auto trouve = enCours_.find(id);
  // Abandoning twice, or after the delay did it, is no failure.
  if (trouve != enCours_.end()) enCours_.erase(trouve);
  return bridge::Resultat::rien();
}

void EnregistrementsProgressifs::abandonnerTout() {
  std::lock_guard<std::mutex> garde(verrou_);
  // A save that terminer has already taken out of the map is not reached from here.
  enCours_.clear();
}

// Counts without sweeping, so an idle save still counts until another command removes it.
std::size_t EnregistrementsProgressifs::enCours() const {
  std::lock_guard<std::mutex> garde(verrou_);
  return enCours_.size();
}

}  // namespace talven::files
