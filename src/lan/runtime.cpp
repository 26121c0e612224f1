/*
 * Runs the sharing server and links the owner's page to the state that phones read and change. The
 * page publishes through demarrer and majSnapshot, waits in attendreMutations and collects phone
 * changes with tirerMutations. cycle_ guards the server objects and partage_->verrou the shared
 * state; where both are held, cycle_ is taken first.
 */
#include "lan/runtime.h"

#include "lan/changements.h"
#include "lan/fichier_etat.h"
#include "lan/sessions.h"
#include "lan/socket.h"

namespace talven::lan {

Runtime::Runtime(ResolveurAssets resolveur, OptionsRuntime options) : partage_(std::make_shared<EtatPartage>()) {
  // An empty option leaves the default already held by EtatPartage.
  if (options.horloge) partage_->horloge = std::move(options.horloge);
  if (options.aleatoire) partage_->aleatoire = std::move(options.aleatoire);
  if (options.ecritureEtat) partage_->ecrivain = std::make_unique<EcrivainEtat>(std::move(options.ecritureEtat));
  statiques_ = std::make_shared<const SourcesStatiques>(
      SourcesStatiques{std::move(resolveur), std::move(options.dossierSecours)});
}

Runtime::~Runtime() {
  std::lock_guard verrou(cycle_);
  courant_.reset();
  anciens_.clear();
}

void Runtime::attendreEtatEcrit() { partage_->ecrivain->attendreInactif(); }

void arreterAvantSortie(Runtime& runtime) {
  // Stop first: a state write queued after the wait would not be waited for.
  runtime.arreter();
  runtime.attendreEtatEcrit();
}

bool Runtime::actif() const {
  std::lock_guard verrou(cycle_);
  return courant_ && courant_->enService();
}

// The caller holds cycle_. Stopped servers stay in anciens_ until they report being finished, and
// are destroyed by a later pass.
void Runtime::recolter() {
  std::erase_if(anciens_, [](const auto& serveur) { return serveur->fini(); });
}

// The caller holds the state lock and passes `actif` in, since finding it out here would take
// cycle_ in the wrong order. When inactive, url_base is empty but ip and port keep their last
// values.
std::string Runtime::statutSousVerrou(bool actif) {
  const auto& etat = partage_->etat;
  json statut = {{"actif", actif},
                 {"ip", etat.ip},
                 {"port", etat.port},
                 {"url_base", actif ? "http://" + etat.ip + ":" + std::to_string(etat.port) : std::string()},
                 {"sessions", sessionsActives(etat, partage_->horloge())},
                 {"revision", etat.revision}};
  return statut.dump(-1, ' ', false, json::error_handler_t::replace);
}

void Runtime::reprendreInchanges(SnapshotPrepare& snapshot) {
  if (!snapshot.tables) return;
  Tables actuelles;
  {
    // Held just for the copy, so the work on the tables below does not block requests that need
    // the state.
    std::lock_guard verrou(partage_->verrou);
    actuelles = partage_->etat.tables;
  }
  reprendreTablesInchangees(*snapshot.tables, actuelles);
}

// A snapshot that does not parse is skipped: the state stays as it was and the server is still
// started.
bridge::Resultat Runtime::demarrer(std::uint16_t port, std::string_view snapshotJson) {
  auto analyse = analyserSnapshot(snapshotJson);
  if (auto* snapshot = std::get_if<SnapshotPrepare>(&analyse)) {
    reprendreInchanges(*snapshot);
    auto serie = nouveauJeton(partage_->aleatoire);
    std::lock_guard verrou(partage_->verrou);
    // Must precede chargerEtat, which checks each saved upsert against the published tables and
    // tombstones before replaying it.
    appliquerSnapshot(partage_->etat, std::move(*snapshot));
    chargerEtat(partage_->etat, partage_->horloge());
    // A start replaces the working copy: phones holding a revision of before get it whole.
    partage_->etat.serie = serie ? serie->substr(0, 16) : std::string();
    // Runs after chargerEtat, which can raise the revision. If memory is at 30 and the file at 42,
    // the log starts at 42 and a phone at 35 gets no partial answer.
    partage_->etat.journal.repartir(partage_->etat.revision);
  }
  // The replaced working copy is freed here, off the lock.
  analyse = std::string();

  // Held until the end, so two concurrent starts cannot each open a server.
  std::lock_guard cycle(cycle_);
  recolter();
  // Already running: the new snapshot has been applied, but `port` is ignored and the current
  // server stays.
  if (courant_ && courant_->enService()) {
    std::lock_guard verrou(partage_->verrou);
    return bridge::Resultat::succes(statutSousVerrou(true));
  }
  auto demarrage = Serveur::demarrer(port, partage_, statiques_, limites);
  if (auto* erreur = std::get_if<std::string>(&demarrage)) return bridge::Resultat::echec(*erreur);
  auto serveur = std::move(std::get<std::unique_ptr<Serveur>>(demarrage));
  auto ip = sock::adresseLocale();
  // Done once the new server has started: a failed start returns above with courant_ untouched.
  if (courant_) anciens_.push_back(std::move(courant_));
  courant_ = std::move(serveur);
  enService_ = true;
  std::lock_guard verrou(partage_->verrou);
  partage_->etat.ip = ip;
  partage_->etat.port = courant_->port();
  return bridge::Resultat::succes(statutSousVerrou(true));
}

void Runtime::arreter() {
  {
    std::lock_guard cycle(cycle_);
    // A second stop finds no server and returns.
    if (!courant_) return;
    courant_->arreter();
    anciens_.push_back(std::move(courant_));
    recolter();
    enService_ = false;
  }
  // enService_ changes outside this lock. Taking it before notifying means a waiter has either
  // seen the new flag or is already asleep; otherwise the wake-up could fall between its test and
  // its sleep and be lost until the deadline.
  std::lock_guard verrou(partage_->verrou);
  partage_->changementRecu.notify_all();
}

// Blocks the caller until a phone change is queued, sharing stops or the delay runs out. The wait
// releases the state lock, so requests can go on meanwhile.
std::string Runtime::attendreMutations(std::chrono::milliseconds delai) {
  if (!enService_.load()) return R"({"en_attente":false})";
  std::unique_lock verrou(partage_->verrou);
  auto echeance = std::chrono::steady_clock::now() + delai;
  bool enAttente = partage_->changementRecu.wait_until(verrou, echeance, [&] {
    if (!partage_->etat.mutations.empty()) return true;
    // The cycle lock is never taken under the state lock: stopping is seen through the server's flag.
    return !enService_.load();
  });
  // The wait also ends with true when sharing stops; with an empty queue the answer must still be
  // false.
  enAttente = enAttente && !partage_->etat.mutations.empty();
  return enAttente ? R"({"en_attente":true})" : R"({"en_attente":false})";
}

std::string Runtime::statut() {
  // actif takes and releases cycle_ before the state lock is acquired.
  bool enService = actif();
  std::lock_guard verrou(partage_->verrou);
  return statutSousVerrou(enService);
}

bridge::Resultat Runtime::majSnapshot(std::string_view snapshotJson) {
  auto analyse = analyserSnapshot(snapshotJson);
  if (auto* erreur = std::get_if<std::string>(&analyse))
    return bridge::Resultat::echec("Snapshot JSON invalide : " + *erreur);
  auto& snapshot = std::get<SnapshotPrepare>(analyse);
  std::optional<Changements> changements;
  if (auto it = snapshot.racine.find("changements"); snapshot.racine.is_object() && it != snapshot.racine.end()) {
    auto lus = lireChangements(*it);
    if (auto* erreur = std::get_if<std::string>(&lus)) return bridge::Resultat::echec(*erreur);
    changements = std::move(std::get<Changements>(lus));
    // Taken out of the root so that appliquerSnapshot does not receive the changes, which are
    // applied separately below.
    snapshot.racine.erase(it);
  }
  reprendreInchanges(snapshot);
  std::uint64_t revision;
  {
    std::lock_guard verrou(partage_->verrou);
    auto& etat = partage_->etat;
    if (changements) {
      // Checked before anything changes: a refused form leaves the copy and its revision.
      if (auto erreur = verifierTablesConnues(etat, *changements)) return bridge::Resultat::echec(*erreur);
    }
    // Snapshot first, then the changes on top, under one lock: no reader sees the state between
    // the two, and the revision returned includes both.
    appliquerSnapshot(etat, std::move(snapshot));
    if (changements) appliquerChangements(etat, *changements);
    revision = etat.revision;
  }
  return bridge::Resultat::succes(json({{"ok", true}, {"revision", revision}}).dump());
}

std::string Runtime::tirerMutations() {
  json mutations = json::array();
  std::string texteResultat;
  {
    std::lock_guard verrou(partage_->verrou);
    auto& etat = partage_->etat;
    std::swap(mutations, etat.mutations);
    // This pull tells that the page stored the previous batch: only this one stays in flight.
    bool aPersister = !mutations.empty() || !etat.enVol.empty();
    // Copied before the move below. If one pull returns A and the next B, A leaves enVol at the
    // second; a restart in between offers A again. The first empty pull after B still saves, to
    // clear it from the file.
    etat.enVol = mutations;
    json resultat = {{"mutations", std::move(mutations)},
                     {"comptes_maj", etat.comptes_maj ? etat.comptes : json(nullptr)},
                     {"invitations_maj", etat.invitations_maj ? etat.invitations : json(nullptr)},
                     {"sessions", sessionsActives(etat, partage_->horloge())},
                     {"revision", etat.revision}};
    // Lowered once the values are in the answer, so accounts and invitations go out again only
    // after a new change; until then the page gets null.
    etat.comptes_maj = false;
    etat.invitations_maj = false;
    texteResultat = resultat.dump(-1, ' ', false, json::error_handler_t::replace);
    if (aPersister) persisterEtat(*partage_);
  }
  return texteResultat;
}

void Runtime::revoquerSession(std::string_view jeton) {
  std::lock_guard verrou(partage_->verrou);
  revoquerJeton(partage_->etat, jeton);
  // Saved at once, so a restart loads the sessions as they stand after the revocation.
  persisterEtat(*partage_);
}

std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur) { return creerRuntime(std::move(resolveur), {}); }

std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur, OptionsRuntime options) {
  return std::make_shared<Runtime>(std::move(resolveur), std::move(options));
}

}  // namespace talven::lan
