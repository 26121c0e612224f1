#include "lan/changements.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace talven::lan {
namespace {

const std::string kInvalides = "Changements invalides : un objet par table, avec les listes ecrites et supprimees.";

// The ids a change names, looked up once per record of its table: a straight scan for the
// usual handful, a hash beyond.
class IdsTouches {
 public:
  explicit IdsTouches(const ChangementsTable& c) {
    for (const auto& id : c.supprimees) supprimees_.insert(id);
    for (std::size_t i = 0; i < c.ecrites.size(); ++i) {
      ecrites_[c.ecrites[i]->id] = i;  // an id written twice: the last one wins
      supprimees_.erase(c.ecrites[i]->id);
    }
  }
  bool vide() const { return ecrites_.empty() && supprimees_.empty(); }
  const std::unordered_map<std::string_view, std::size_t>& ecrites() const { return ecrites_; }
  std::optional<std::size_t> ecrite(std::string_view id) const {
    auto it = ecrites_.find(id);
    return it == ecrites_.end() ? std::nullopt : std::optional(it->second);
  }
  bool supprimee(std::string_view id) const { return supprimees_.count(id) > 0; }
  bool touche(std::string_view id) const { return ecrites_.count(id) || supprimees_.count(id); }

 private:
  std::unordered_map<std::string_view, std::size_t> ecrites_;
  std::unordered_set<std::string_view> supprimees_;
};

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
    if (ids.vide()) continue;
    auto& table = etat.tables.at(nom);
    const auto& ancienne = *table.liste;
    auto neuve = std::make_shared<ListeEnregistrements>();
    neuve->reserve(ancienne.size() + ids.ecrites().size());
    std::vector<bool> placees(c.ecrites.size(), false);
    for (const auto& record : ancienne) {
      if (!record->aId) {
        neuve->push_back(record);
        continue;
      }
      if (auto i = ids.ecrite(record->id)) {
        // In place: the pieces of the answer before and after it keep their records.
        if (!placees[*i]) neuve->push_back(c.ecrites[*i]);
        placees[*i] = true;
      } else if (!ids.supprimee(record->id)) {
        neuve->push_back(record);
      }
    }
    for (std::size_t i = 0; i < c.ecrites.size(); ++i) {
      auto derniere = ids.ecrite(c.ecrites[i]->id);
      if (derniere == i && !placees[i]) neuve->push_back(c.ecrites[i]);
    }
    table.liste = std::move(neuve);
    for (const auto& [id, _] : ids.ecrites()) etat.journal.noter(etat.revision, nom, std::string(id));
    for (const auto& id : c.supprimees) etat.journal.noter(etat.revision, nom, id);
    // A collaborator's change not pulled yet stays visible over the owner's record, in queue order.
    for (const auto& mutation : etat.mutations)
      if (texte(mutation, "table") == nom && ids.touche(idDeMutation(mutation))) rejouerMutation(etat.tables, mutation);
  }
}

}  // namespace talven::lan
