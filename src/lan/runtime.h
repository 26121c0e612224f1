// The LAN runtime behind the LAN commands: running flag, listener, shared state.
#pragma once

#include "lan/etat.h"
#include "lan/lan.h"
#include "lan/serveur.h"
#include "lan/statique.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace talven::lan {

class Runtime {
 public:
  Runtime(ResolveurAssets resolveur, OptionsRuntime options);
  ~Runtime();

  // JSON texts of the status, pull and update records; errors as French texts.
  bridge::Resultat demarrer(std::uint16_t port, std::string_view snapshotJson);
  void arreter();
  std::string statut();
  bridge::Resultat majSnapshot(std::string_view snapshotJson);
  std::string tirerMutations();
  // Returns once a collaborator's change waits to be pulled, sharing is off, or `delai` has
  // passed: {"en_attente": bool}. Run on a worker thread of the bridge.
  std::string attendreMutations(std::chrono::milliseconds delai);
  void revoquerSession(std::string_view jeton);

  bool actif() const;
  // Returns once the state file holds every state persisted before the call.
  void attendreEtatEcrit();
  EtatPartage& partage() { return *partage_; }
  LimitesServeur limites;  // tests lower them

 private:
  std::string statutSousVerrou(bool actif);
  void reprendreInchanges(SnapshotPrepare& snapshot);
  void recolter();

  std::shared_ptr<EtatPartage> partage_;
  std::shared_ptr<const SourcesStatiques> statiques_;
  mutable std::mutex cycle_;            // start and stop, never taken under the state lock
  std::atomic<bool> enService_{false};  // read under the state lock by the waiting pull
  std::unique_ptr<Serveur> courant_;
  std::vector<std::unique_ptr<Serveur>> anciens_;  // stopped, finishing their last answers
};

}  // namespace talven::lan
