// Snapshot answers from a cache: a phone polls every four seconds, mostly for nothing.
// The parts shared by every reader (profile, each table, tombstones) are serialised, and
// compressed when a reader accepts gzip, once per change of that part; only the small head
// naming the reader's account and the revision is made per request. A validator names one
// content of the shared parts seen by one account, so an unchanged reader gets 304.
#pragma once

#include "lan/etat.h"
#include "lan/http.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talven::lan {

// The records written and the ids removed since a reader's revision, taken under the lock.
struct ChangementsDepuis {
  bool actifs = false;
  std::uint64_t depuis = 0;
  std::map<std::string, std::vector<Enregistrement>> ecrites;
  std::map<std::string, std::vector<std::string>> supprimees;
  bool structure = false, tombstones = false;
};

// Everything a snapshot answer needs, taken under the state lock in O(number of tables).
struct VueSnapshot {
  json compte;  // public account of the reader
  std::uint64_t revision = 0;
  std::string serie;              // named in the answer to a reader that asked for changes
  ChangementsDepuis changements;  // set when the reader is sent only these
  std::shared_ptr<const json> structure;
  std::shared_ptr<const json> tombstones;
  Tables tables;
};

class CacheSnapshot {
 public:
  explicit CacheSnapshot(SourceAleatoire aleatoire) : aleatoire_(std::move(aleatoire)) {}

  // The 200 (identity or gzip, with its validator) or the 304 for this reader's request: the
  // whole snapshot, or only the changes the view carries under the same validator. Called
  // off the state lock.
  Reponse repondre(const VueSnapshot& vue, const Requete& requete);

 private:
  struct Segment;
  struct Version;
  std::shared_ptr<Version> version(const VueSnapshot& vue);
  std::string validateur(Version& version, const std::string& compte);
  void construireTextes(Version& version);
  void construireDeflate(Version& version);

  SourceAleatoire aleatoire_;
  std::mutex versions_;  // short: choosing the version, the validators
  std::shared_ptr<Version> courante_, precedente_;
  std::uint64_t prochainNumero_ = 1;
  // Held while a version's parts are built, so one change is serialised and compressed
  // once however many readers ask at the same moment.
  std::mutex construction_;
  std::map<std::string, std::shared_ptr<Segment>> segments_;  // by part name, under construction_
};

}  // namespace talven::lan
