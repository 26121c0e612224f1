/*
 * Holds the basic operations on the LAN state: lenient JSON readers, text and date helpers, and
 * the merging of a published snapshot into the working tables. A snapshot is split by
 * preparerSnapshot, may have its unchanged lists and records swapped for the current ones by
 * reprendreTablesInchangees, and is then installed by appliquerSnapshot, which replays the queued
 * mutations on it first. Record lists are shared with readers, so an edit to the working tables
 * builds a new list and replaces the pointer. Pointer equality thus serves as a cheap sign that
 * nothing changed.
 */
#include "lan/etat.h"

#include <chrono>
#include <unordered_map>

namespace talven::lan {

std::uint64_t horlogeSysteme() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  // A clock set before 1970 gives 0 rather than wrapping to a huge unsigned value.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string texte(const json& objet, std::string_view cle, std::string_view defaut) {
  if (objet.is_object()) {
    auto it = objet.find(cle);
    if (it != objet.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(defaut);
}

bool estTexte(const json& objet, std::string_view cle) {
  if (!objet.is_object()) return false;
  auto it = objet.find(cle);
  return it != objet.end() && it->is_string();
}

std::optional<std::uint64_t> entier(const json& objet, std::string_view cle) {
  if (!objet.is_object()) return std::nullopt;
  auto it = objet.find(cle);
  if (it == objet.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer()) {
    auto n = it->get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
    return std::nullopt;
  }
  if (it->is_number_float()) {
    // 3.0 is an integer in JSON's eyes even when written with a fraction.
    double d = it->get<double>();
    // The bound is 2^64 and is tested before the cast, because converting a double outside the
    // target range is undefined. NaN fails the first comparison. 3.0 gives 3, while 3.5 and -1.0
    // give nothing.
    if (d >= 0 && d < 18446744073709551616.0 && d == static_cast<double>(static_cast<std::uint64_t>(d)))
      return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

bool vrai(const json& objet, std::string_view cle) {
  if (!objet.is_object()) return false;
  auto it = objet.find(cle);
  return it != objet.end() && it->is_boolean() && it->get<bool>();
}

std::string rogner(std::string_view s) {
  auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Decodes one code point at a time, lowers it and encodes it again. "É" is C3 89: 3 shifted by 6,
// plus 9, gives U+00C9, which lowers to U+00E9 and is written C3 A9. The result may differ in
// length from the input.
std::string minusculesUnicode(std::string_view entree) {
  std::string sortie;
  sortie.reserve(entree.size());
  for (std::size_t i = 0; i < entree.size();) {
    auto c = static_cast<unsigned char>(entree[i]);
    if (c < 0x80) {
      sortie.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      ++i;
      continue;
    }
    // A stray continuation byte (80 to BF) gets length 1, which the next line counts as invalid.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    bool valide = n > 1 && i + n <= entree.size();
    char32_t point = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; valide && k < n; ++k) {
      auto suite = static_cast<unsigned char>(entree[i + k]);
      valide = (suite & 0xC0) == 0x80;
      point = (point << 6) | (suite & 0x3F);
    }
    // A malformed byte is copied unchanged and decoding resumes at the very next byte, so a broken
    // sequence never swallows the valid text after it.
    if (!valide) {
      sortie.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    auto bas = platform::minusculeUnicode(point);
    if (bas < 0x80) sortie.push_back(static_cast<char>(bas));
    else if (bas < 0x800) {
      sortie.push_back(static_cast<char>(0xC0 | (bas >> 6)));
      sortie.push_back(static_cast<char>(0x80 | (bas & 0x3F)));
    } else if (bas < 0x10000) {
      sortie.push_back(static_cast<char>(0xE0 | (bas >> 12)));
      sortie.push_back(static_cast<char>(0x80 | ((bas >> 6) & 0x3F)));
      sortie.push_back(static_cast<char>(0x80 | (bas & 0x3F)));
    } else {
      sortie.push_back(static_cast<char>(0xF0 | (bas >> 18)));
      sortie.push_back(static_cast<char>(0x80 | ((bas >> 12) & 0x3F)));
      sortie.push_back(static_cast<char>(0x80 | ((bas >> 6) & 0x3F)));
      sortie.push_back(static_cast<char>(0x80 | (bas & 0x3F)));
    }
    i += n;
  }
  return sortie;
}

std::string horodatageIso(std::uint64_t ms) {
  auto jours = static_cast<std::int64_t>(ms / 86400000);
  // For example, 47109042 ms into the day splits into 13 h, 5 min, 9 s and 42 ms.
  auto resteMs = ms % 86400000;
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  jours += 719468;
  // Years here start on 1 March, which puts the leap day last, and 146097 days make a 400-year
  // era. Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of that
  // year, month index 10. That is January 1, and the year 1969 is raised to 1970 because January
  // and February belong to the next civil year.
  auto ere = jours / 146097;
  auto jde = jours - ere * 146097;
  auto ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  auto annee = ade + ere * 400;
  auto jda = jde - (365 * ade + ade / 4 - ade / 100);
  auto mp = (5 * jda + 2) / 153;
  auto jour = jda - (153 * mp + 2) / 5 + 1;
  auto mois = mp < 10 ? mp + 3 : mp - 9;
  if (mois <= 2) ++annee;
  char tampon[40];
  std::snprintf(tampon, sizeof tampon, "%04lld-%02lld-%02lldT%02llu:%02llu:%02llu.%03lluZ",
                static_cast<long long>(annee), static_cast<long long>(mois), static_cast<long long>(jour),
                static_cast<unsigned long long>(resteMs / 3600000),
                static_cast<unsigned long long>(resteMs / 60000 % 60),
                static_cast<unsigned long long>(resteMs / 1000 % 60), static_cast<unsigned long long>(resteMs % 1000));
  return tampon;
}

Enregistrement versEnregistrement(const json& record) {
  auto r = std::make_shared<Record>();
  // Invalid UTF-8 is replaced instead of making dump throw, so one bad text cannot fail the whole
  // table.
  r->texte = record.dump(-1, ' ', false, json::error_handler_t::replace);
  if (estTexte(record, "id")) {
    r->id = record.at("id").get<std::string>();
    r->aId = true;
  }
  return r;
}

Table tableDepuisJson(json&& valeur) {
  Table table;
  if (valeur.is_array()) {
    auto liste = std::make_shared<ListeEnregistrements>();
    liste->reserve(valeur.size());
    for (const auto& element : valeur) liste->push_back(versEnregistrement(element));
    table.liste = std::move(liste);
  } else {
    table.autre = std::make_shared<const json>(std::move(valeur));
  }
  return table;
}

Tables tablesDepuisJson(json&& objet) {
  Tables tables;
  for (auto& [nom, valeur] : objet.items()) tables.emplace(nom, tableDepuisJson(std::move(valeur)));
  return tables;
}

namespace {

// A record without an id also has an empty id field; the aId test keeps it from matching an empty
// id.
bool memeId(const Enregistrement& record, const std::string& id) { return record && record->aId && record->id == id; }

}  // namespace

void remplacerOuAjouter(Tables& tables, const std::string& table, Enregistrement record) {
  auto& cible = tables[table];
  if (!cible.liste && !cible.autre) cible.liste = std::make_shared<ListeEnregistrements>();
  if (!cible.liste) return;  // a non-list value is left alone
  auto id = record->id;
  // The copy duplicates pointers, not records. Readers that took the old list keep a consistent
  // view of it after the lock is released.
  auto copie = std::make_shared<ListeEnregistrements>(*cible.liste);
  for (auto& existant : *copie) {
    if (memeId(existant, id)) {
      existant = std::move(record);
      cible.liste = std::move(copie);
      return;
    }
  }
  copie->push_back(std::move(record));
  cible.liste = std::move(copie);
}

void supprimerId(Tables& tables, const std::string& table, const std::string& id) {
  auto it = tables.find(table);
  if (it == tables.end() || !it->second.liste) return;
  auto copie = std::make_shared<ListeEnregistrements>();
  copie->reserve(it->second.liste->size());
  for (const auto& record : *it->second.liste)
    if (!memeId(record, id)) copie->push_back(record);
  it->second.liste = std::move(copie);
}

void rejouerMutation(Tables& tables, const json& mutation) {
  auto type = texte(mutation, "type");
  auto table = texte(mutation, "table");
  if (table.empty()) return;
  if (type == "upsert") {
    auto it = mutation.find("record");
    if (it == mutation.end() || !it->is_object()) return;
    remplacerOuAjouter(tables, table, versEnregistrement(*it));
  } else if (type == "delete") {
    // A delete for an unknown table still creates it, as an empty list.
    if (!tables.count(table)) tables[table].liste = std::make_shared<ListeEnregistrements>();
    supprimerId(tables, table, texte(mutation, "id"));
  }
}

SnapshotPrepare preparerSnapshot(json&& snapshot) {
  SnapshotPrepare prepare;
  if (!snapshot.is_object()) return prepare;
  auto it = snapshot.find("tables");
  if (it != snapshot.end()) {
    if (it->is_object()) prepare.tables = tablesDepuisJson(std::move(*it));
    // Erased whatever its type, so racine never carries it. When it was not an object,
    // prepare.tables stays unset and the current tables are kept.
    snapshot.erase(it);
  }
  prepare.racine = std::move(snapshot);
  return prepare;
}

void reprendreTablesInchangees(Tables& publiees, const Tables& actuelles) {
  for (auto& [nom, table] : publiees) {
    auto it = actuelles.find(nom);
    if (it == actuelles.end() || !table.liste || !it->second.liste) continue;
    const auto& ancienne = *it->second.liste;
    // Dropping const is legitimate only because the list was built non-const and is not yet shared
    // with any reader.
    auto neuve = std::const_pointer_cast<ListeEnregistrements>(table.liste);
    // Records are matched at the same place first, then by id (a record inserted or removed
    // shifts the others); an equal record keeps its object.
    std::unordered_map<std::string_view, const Enregistrement*> parId;
    bool egales = neuve->size() == ancienne.size();
    for (std::size_t i = 0; i < neuve->size(); ++i) {
      auto& record = (*neuve)[i];
      if (i < ancienne.size() && (record == ancienne[i] || record->texte == ancienne[i]->texte)) {
        record = ancienne[i];
        continue;
      }
      // A match by id saves the record's object but not the list, since places differ. With [A, B]
      // published as [X, A, B], A and B keep their objects while the table keeps its new list.
      egales = false;
      if (!record->aId) continue;
      // Built at the first mismatch only; its keys view the ids of the old records, which outlive
      // the loop.
      if (parId.empty())
        for (const auto& a : ancienne)
          if (a->aId) parId.emplace(a->id, &a);
      if (auto trouve = parId.find(record->id); trouve != parId.end() && (*trouve->second)->texte == record->texte)
        record = *trouve->second;
    }
    if (egales) table.liste = it->second.liste;
  }
}

void revoquerSessionsOrphelines(EtatLan& etat);  // sessions.cpp

void appliquerSnapshot(EtatLan& etat, SnapshotPrepare&& snapshot) {
  auto& racine = snapshot.racine;
  // Holding the old pointers lets the comparisons at the end detect a replacement, and keeps their
  // addresses from being reused meanwhile.
  auto structureAvant = etat.structure;
  auto tombstonesAvant = etat.tombstones;
  if (racine.is_object()) {
    if (estTexte(racine, "app_nom")) etat.app_nom = texte(racine, "app_nom");
    if (estTexte(racine, "app_version")) etat.app_version = texte(racine, "app_version");
    if (estTexte(racine, "identifiant_paquet")) etat.identifiant_paquet = texte(racine, "identifiant_paquet");
    // An equal value keeps its object: the snapshot answers built from it stay valid.
    if (auto it = racine.find("structure"); it != racine.end() && it->is_object() && *it != *etat.structure)
      etat.structure = std::make_shared<const json>(std::move(*it));
    // Accounts flagged as changed here win over the published ones. The sessions are checked after
    // the swap, against the new accounts.
    if (auto it = racine.find("comptes"); it != racine.end() && it->is_array() && !etat.comptes_maj) {
      std::swap(etat.comptes, *it);
      revoquerSessionsOrphelines(etat);
    }
    if (auto it = racine.find("invitations"); it != racine.end() && it->is_array() && !etat.invitations_maj)
      std::swap(etat.invitations, *it);
    if (auto it = racine.find("tombstones"); it != racine.end() && it->is_array() && *it != *etat.tombstones)
      etat.tombstones = std::make_shared<const json>(std::move(*it));
  }
  if (snapshot.tables) {
    // Replayed in queue order before the swap, so changes still queued are not lost when the
    // published tables take over.
    for (const auto& mutation : etat.mutations) rejouerMutation(*snapshot.tables, mutation);
    // The old copy goes back to the caller, which frees it after releasing the lock.
    std::swap(etat.tables, *snapshot.tables);
  }
  // Raised even when the snapshot changed nothing, and before the journal calls, so that they
  // receive the new number.
  ++etat.revision;
  // After the swap the optional holds the old tables, so it still tells whether the snapshot
  // brought any.
  if (snapshot.tables) etat.journal.repartir(etat.revision);
  if (etat.structure != structureAvant) etat.journal.noterStructure(etat.revision);
  if (etat.tombstones != tombstonesAvant) etat.journal.noterTombstones(etat.revision);
}

}  // namespace talven::lan
