/*
 * Reads a publication's per-table changes and lays them over the working copy. lireChangements
 * turns the JSON into records without touching the state, and verifierTablesConnues then confirms
 * that each named table is a list. appliquerChangements depends on that check, as it dereferences
 * the lists directly. It rebuilds each touched table beside the old one, using IdsTouches to
 * decide each record's fate, then swaps it in, logs the ids and replays queued mutations on them.
 */
#include "lan/changements.h"

#include <algorithm>
#include <unordered_map>

namespace talven::lan {
namespace {

const std::string kInvalides = "Changements invalides : un objet par table, avec les listes ecrites et supprimees.";

// The ids a change names, looked up once per record of its table: a straight scan for the
// usual handful (cheaper than hashing every id of 50,000 records), a hash beyond.
class IdsTouches {
 public:
  // Negative, so it can't be mistaken for an index into `ecrites`.
  static constexpr std::ptrdiff_t kSupprimee = -1;

  // The keys are views into `c`, which must outlive this object and stay unchanged.
  explicit IdsTouches(const ChangementsTable& c) {
    std::unordered_map<std::string_view, std::ptrdiff_t> tous;
    for (const auto& id : c.supprimees) tous[id] = kSupprimee;
    // An id written twice: the last one wins; written and removed: written.
    for (std::size_t i = 0; i < c.ecrites.size(); ++i) tous[c.ecrites[i]->id] = static_cast<std::ptrdiff_t>(i);
    // Only one container is filled: 16 distinct ids go to the list, 17 to the hash. chercher() can
    // therefore try both in turn.
    if (tous.size() <= kPeu) liste_.assign(tous.begin(), tous.end());
    else table_ = std::move(tous);
  }
  bool vide() const { return liste_.empty() && table_.empty(); }
  // The index of the record written in its place, kSupprimee, or nothing when untouched.
  std::optional<std::ptrdiff_t> chercher(std::string_view id) const {
    for (const auto& [nom, valeur] : liste_)
      if (nom == id) return valeur;
    if (auto it = table_.find(id); it != table_.end()) return it->second;
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kPeu = 16;
  std::vector<std::pair<std::string_view, std::ptrdiff_t>> liste_;
  std::unordered_map<std::string_view, std::ptrdiff_t> table_;
};

// A mutation with no record gives an empty id, which matches nothing because lireChangements
// refuses empty ids.
std::string idDeMutation(const json& mutation) {
  if (texte(mutation, "type") == "delete") return texte(mutation, "id");
  auto it = mutation.find("record");
  return it != mutation.end() ? texte(*it, "id") : std::string();
}

}  // namespace

std::variant<Changements, std::string> lireChangements(const json& valeur) {
  if (!valeur.is_object()) return kInvalides;
  Changements changements;
  for (const auto& [nom, table] : valeur.items()) {
    if (!table.is_object()) return kInvalides;
    // Creates the entry even for an empty object, so an unknown table name is still refused by
    // verifierTablesConnues.
    auto& cible = changements[nom];
    auto ecrites = table.find("ecrites");
    auto supprimees = table.find("supprimees");
    if ((ecrites != table.end() && !ecrites->is_array()) || (supprimees != table.end() && !supprimees->is_array()))
      return kInvalides;
    if (ecrites != table.end()) {
      for (const auto& record : *ecrites) {
        if (!record.is_object())
          return "Enregistrement invalide dans les changements de " + nom + " : un objet est attendu.";
        if (texte(record, "id").empty()) return "Enregistrement sans identifiant dans les changements de " + nom + ".";
        cible.ecrites.push_back(versEnregistrement(record));
      }
    }
    if (supprimees != table.end()) {
      for (const auto& id : *supprimees) {
        if (!id.is_string() || id.get_ref<const std::string&>().empty())
          return "Identifiant à supprimer invalide dans les changements de " + nom + ".";
        cible.supprimees.push_back(id.get<std::string>());
      }
    }
  }
  return changements;
}

std::optional<std::string> verifierTablesConnues(const EtatLan& etat, const Changements& changements) {
  for (const auto& [nom, _] : changements) {
    auto it = etat.tables.find(nom);
    if (it == etat.tables.end() || !it->second.liste) return "Table inconnue dans les changements : " + nom + ".";
  }
  return std::nullopt;
}

void appliquerChangements(EtatLan& etat, const Changements& changements) {
  for (const auto& [nom, c] : changements) {
    IdsTouches ids(c);
    // Keeps the same list pointer; an identical copy would look like a new version to the snapshot
    // cache.
    if (ids.vide()) continue;
    auto& table = etat.tables.at(nom);
    const auto& ancienne = *table.liste;
    auto neuve = std::make_shared<ListeEnregistrements>();
    neuve->reserve(ancienne.size() + c.ecrites.size());
    std::vector<bool> placees(c.ecrites.size(), false);
    for (const auto& record : ancienne) {
      // Records without an id can't be named by a change and are kept.
      auto trouve = record->aId ? ids.chercher(record->id) : std::nullopt;
      if (!trouve) {
        neuve->push_back(record);
      } else if (*trouve != IdsTouches::kSupprimee) {
        // In place: the pieces of the answer before and after it keep their records.
        auto i = static_cast<std::size_t>(*trouve);
        // If the old list holds an id twice, the first place takes the new record and later ones
        // are dropped.
        if (!placees[i]) neuve->push_back(c.ecrites[i]);
        placees[i] = true;
      }
    }
    for (std::size_t i = 0; i < c.ecrites.size(); ++i) {
      // Appends the new ids. For x written at 0 and 1, chercher() gives 1, so 0 is skipped. Old a,
      // b, c with b and d written and c removed becomes a, b, d.
      if (placees[i] || ids.chercher(c.ecrites[i]->id) != static_cast<std::ptrdiff_t>(i)) continue;
      neuve->push_back(c.ecrites[i]);
      placees[i] = true;
    }
    // Swapped in before the replay below, which works on `etat.tables`.
    table.liste = std::move(neuve);
    // The replay touches just these ids, so it needs no log entry of its own.
    for (const auto& r : c.ecrites) etat.journal.noter(etat.revision, nom, r->id);
    for (const auto& id : c.supprimees) etat.journal.noter(etat.revision, nom, id);
    // A collaborator's change not pulled yet stays visible over the owner's record, in queue order.
    for (const auto& mutation : etat.mutations)
      if (texte(mutation, "table") == nom && ids.chercher(idDeMutation(mutation)))
        rejouerMutation(etat.tables, mutation);
  }
}

}  // namespace talven::lan
