// The LAN state: working copy of the owner's data, sessions, queue, behind one lock.
#pragma once

#include "lan/ecrivain_etat.h"
#include "lan/journal_changements.h"
#include "platform/systeme.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace talven::lan {

using json = nlohmann::json;

// Milliseconds since 1970-01-01 UTC.
using Horloge = std::function<std::uint64_t()>;
// Fills the span with secure random bytes; false when the source is unavailable.
using SourceAleatoire = std::function<bool(std::span<unsigned char>)>;

std::uint64_t horlogeSysteme();

// A module record kept as its compact JSON text (members in ascending byte order), the
// form every answer needs: a snapshot answer is then a concatenation. Records are shared
// and never changed in place, so a snapshot answer takes the tables under the lock in
// O(number of tables) and serialises them after releasing it.
struct Record {
  std::string texte;
  std::string id;  // the `id` member when the record is an object and its id a text
  bool aId = false;
  json valeur() const { return json::parse(texte); }
};
using Enregistrement = std::shared_ptr<const Record>;
Enregistrement versEnregistrement(const json& record);
using ListeEnregistrements = std::vector<Enregistrement>;

struct Table {
  std::shared_ptr<const ListeEnregistrements> liste;  // set when the value is a list
  std::shared_ptr<const json> autre;                  // any other value, kept as received
};
using Tables = std::map<std::string, Table>;

Tables tablesDepuisJson(json&& objet);
Table tableDepuisJson(json&& valeur);

struct Echecs {
  unsigned consecutifs = 0;
  std::uint64_t pauseJusquA = 0;
};

struct EtatLan {
  std::string app_nom = "TALVEN";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.talven.app";
  json comptes = json::array();
  json invitations = json::array();
  std::shared_ptr<const json> tombstones = std::make_shared<const json>(json::array());
  json sessions = json::array();
  json mutations = json::array();
  // The last batch handed to the owner's page: kept in the state file until the next pull,
  // which the page makes only after storing that batch on its side.
  json enVol = json::array();
  std::deque<std::string> applied_op_uuids;
  std::string ip = "127.0.0.1";
  std::shared_ptr<const json> structure = std::make_shared<const json>(json::object());
  Tables tables;
  std::uint64_t revision = 1;
  // Names this start of sharing: a revision is only compared with the log of its own start.
  std::string serie;
  JournalChangements journal;
  std::uint16_t port = 47820;
  bool comptes_maj = false;
  bool invitations_maj = false;
  // Consecutive failed logins per account (memory only), keyed by the account's lower-cased identifier.
  std::map<std::string, Echecs> echecsConnexion;
};

class CacheSnapshot;

// The state with its one lock, plus the injected clock and random source, the state
// file's writer (fed under the lock, writing after it) and the snapshot answers' cache
// (made on the first read, under the lock; used off it).
struct EtatPartage {
  std::mutex verrou;
  EtatLan etat;
  Horloge horloge = horlogeSysteme;
  SourceAleatoire aleatoire = platform::octetsAleatoires;
  std::unique_ptr<EcrivainEtat> ecrivain = std::make_unique<EcrivainEtat>();
  std::shared_ptr<CacheSnapshot> cacheSnapshot;
  // Signalled, under the lock, when a collaborator's change is queued or sharing stops:
  // the owner's page waits on it to pull at once instead of at its next tick.
  std::condition_variable changementRecu;
};

// Lenient readers of received JSON: a text or "", a non-negative integer or nothing, true or false.
std::string texte(const json& objet, std::string_view cle, std::string_view defaut = "");
std::optional<std::uint64_t> entier(const json& objet, std::string_view cle);
bool vrai(const json& objet, std::string_view cle);
bool estTexte(const json& objet, std::string_view cle);

// Full Unicode lower-casing of UTF-8 text.
std::string minusculesUnicode(std::string_view texte);
std::string rogner(std::string_view texte);

// "2026-12-14T13:05:09.042Z"
std::string horodatageIso(std::uint64_t ms);

// A snapshot parsed and split off the lock; applied under it.
struct SnapshotPrepare {
  json racine;                   // every member except `tables`
  std::optional<Tables> tables;  // when `tables` was an object
};
SnapshotPrepare preparerSnapshot(json&& snapshot);
// From text: the fast parser first, the DOM parser when it declines; the error is the DOM
// parser's message.
std::variant<SnapshotPrepare, std::string> analyserSnapshot(std::string_view snapshotJson);
void appliquerSnapshot(EtatLan& etat, SnapshotPrepare&& snapshot);
// Off the lock, before applying (the published lists are the caller's own): a published
// table whose records are those of the working copy takes the working copy's list, and an
// unchanged record its object, so what was built from them (answers, their compressed
// form, their validators) stays valid.
void reprendreTablesInchangees(Tables& publiees, const Tables& actuelles);

// Replays one queued mutation on a table map (used when a snapshot replaces the tables).
void rejouerMutation(Tables& tables, const json& mutation);

// Stores `record` in `table` in place of the record with the same id, or appends it.
void remplacerOuAjouter(Tables& tables, const std::string& table, Enregistrement record);
void supprimerId(Tables& tables, const std::string& table, const std::string& id);

}  // namespace talven::lan
