// Snapshot text → prepared snapshot. The owner publishes the whole working copy every
// two seconds (25 MB at 50,000 records); the DOM parser alone needs about 800 ms for that,
// so records are parsed with simdjson and written straight to their canonical text.
#include "lan/etat.h"
#include "lan/json_limite.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <deque>
#include <mutex>

namespace talven::lan {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Copies out of the result first: a range-for over `get_object().value_unsafe()` would
// iterate a reference into a destroyed temporary.
simdjson::dom::object objet(element e) { return e.get_object().value_unsafe(); }
simdjson::dom::array tableau(element e) { return e.get_array().value_unsafe(); }

// The same bytes the DOM's compact dump gives: escapes \b \t \n \f \r \" \\, other
// control bytes as \u00xx, everything else (UTF-8 included) as is.
void ecrireChaine(std::string_view s, std::string& sortie) {
  static constexpr char kHex[] = "0123456789abcdef";
  sortie.push_back('"');
  std::size_t debut = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    sortie.append(s.substr(debut, i - debut));
    debut = i + 1;
    switch (c) {
      case '"': sortie += "\\\""; break;
      case '\\': sortie += "\\\\"; break;
      case '\b': sortie += "\\b"; break;
      case '\t': sortie += "\\t"; break;
      case '\n': sortie += "\\n"; break;
      case '\f': sortie += "\\f"; break;
      case '\r': sortie += "\\r"; break;
      default:
        sortie += "\\u00";
        sortie.push_back(kHex[c >> 4]);
        sortie.push_back(kHex[c & 0x0F]);
    }
  }
  sortie.append(s.substr(debut));
  sortie.push_back('"');
}

template <typename Entier>
void ecrireEntier(Entier n, std::string& sortie) {
  char tampon[24];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, n);
  sortie.append(tampon, fin);
}

void ecrireCanonique(element e, std::string& sortie, std::size_t profondeur = 0) {
  switch (e.type()) {
    case element_type::ARRAY: {
      sortie.push_back('[');
      bool premier = true;
      for (element v : tableau(e)) {
        if (!premier) sortie.push_back(',');
        premier = false;
        ecrireCanonique(v, sortie, profondeur + 1);
      }
      sortie.push_back(']');
      break;
    }
    case element_type::OBJECT: {
      // One member list per depth, reused from record to record: no allocation per object.
      // A deque, because growing it for a deeper level must not move the lists of the
      // levels above, which are still being walked.
      thread_local std::deque<std::vector<std::pair<std::string_view, element>>> listes;
      if (listes.size() <= profondeur) listes.resize(profondeur + 1);
      auto& membres = listes[profondeur];
      membres.clear();
      for (auto champ : objet(e)) membres.emplace_back(champ.key, champ.value);
      // Ascending byte order; of repeated names the last one wins, as in the DOM.
      std::stable_sort(membres.begin(), membres.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      sortie.push_back('{');
      bool premier = true;
      for (std::size_t i = 0; i < membres.size(); ++i) {
        if (i + 1 < membres.size() && membres[i + 1].first == membres[i].first) continue;
        if (!premier) sortie.push_back(',');
        premier = false;
        ecrireChaine(membres[i].first, sortie);
        sortie.push_back(':');
        ecrireCanonique(membres[i].second, sortie, profondeur + 1);
      }
      sortie.push_back('}');
      break;
    }
    case element_type::STRING: ecrireChaine(e.get_string().value_unsafe(), sortie); break;
    case element_type::INT64: ecrireEntier(e.get_int64().value_unsafe(), sortie); break;
    case element_type::UINT64: ecrireEntier(e.get_uint64().value_unsafe(), sortie); break;
    // Rare in records; the DOM's own number format keeps the bytes identical.
    case element_type::DOUBLE: sortie += json(e.get_double().value_unsafe()).dump(); break;
    case element_type::BOOL: sortie += e.get_bool().value_unsafe() ? "true" : "false"; break;
    case element_type::NULL_VALUE: sortie += "null"; break;
  }
}

Enregistrement enregistrement(element e) {
  // Written into a reused buffer, then copied once at its final size.
  thread_local std::string tampon;
  tampon.clear();
  ecrireCanonique(e, tampon);
  auto r = std::make_shared<Record>();
  r->texte = tampon;
  if (e.is_object()) {
    auto id = e["id"];
    if (!id.error() && id.is_string()) {
      r->id = std::string(id.get_string().value_unsafe());
      r->aId = true;
    }
  }
  return r;
}

// Members other than the tables are small: they go to the DOM through their text.
json versJson(element e) {
  std::string texte;
  ecrireCanonique(e, texte);
  return json::parse(texte);
}

std::optional<SnapshotPrepare> analyseRapide(std::string_view snapshotJson) {
  // Parser and padded copy are kept from one publication to the next: on this kind of
  // machine first-touch page faults cost more than the parsing itself. The memory stays
  // at about twice the largest snapshot seen.
  static std::mutex verrou;
  static simdjson::dom::parser parseur;
  static std::string copie;
  std::lock_guard garde(verrou);
  copie.assign(snapshotJson);
  copie.append(simdjson::SIMDJSON_PADDING, '\0');
  element racine;
  if (parseur.parse(copie.data(), snapshotJson.size(), false).get(racine)) return std::nullopt;
  SnapshotPrepare prepare;
  if (!racine.is_object()) {
    prepare.racine = json::array();
    return prepare;
  }
  prepare.racine = json::object();
  for (auto champ : objet(racine)) {
    if (champ.key != "tables") {
      prepare.racine[std::string(champ.key)] = versJson(champ.value);
      continue;
    }
    if (!champ.value.is_object()) {
      prepare.tables.reset();
      continue;
    }
    Tables tables;
    for (auto table : objet(champ.value)) {
      Table t;
      if (table.value.is_array()) {
        auto liste = std::make_shared<ListeEnregistrements>();
        for (element record : tableau(table.value)) liste->push_back(enregistrement(record));
        t.liste = std::move(liste);
      } else {
        t.autre = std::make_shared<const json>(versJson(table.value));
      }
      tables[std::string(table.key)] = std::move(t);  // a repeated name: the last one wins
    }
    prepare.tables = std::move(tables);
  }
  return prepare;
}

}  // namespace

std::variant<SnapshotPrepare, std::string> analyserSnapshot(std::string_view snapshotJson) {
  if (auto erreur = verifierProfondeur(snapshotJson)) return *erreur;
  if (auto rapide = analyseRapide(snapshotJson)) return std::move(*rapide);
  // Declined (invalid text, or an integer beyond 64 bits): the DOM decides and gives the message.
  try {
    return preparerSnapshot(json::parse(snapshotJson));
  } catch (const json::exception& e) {
    return std::string(e.what());
  }
}

}  // namespace talven::lan
