// The change form of a publication: per module table, the records the owner's store wrote
// and the ids it removed. At 50,000 records a whole publication costs the page a read of
// every table and the host a parse of 30 MB; a change costs what it names.
#pragma once

#include "lan/etat.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace talven::lan {

struct ChangementsTable {
  std::vector<Enregistrement> ecrites;  // each with a text id
  std::vector<std::string> supprimees;
};
using Changements = std::map<std::string, ChangementsTable>;

// Off the lock: the `changements` member checked whole and turned into records, or the
// French refusal naming what is wrong.
std::variant<Changements, std::string> lireChangements(const json& valeur);

// Under the lock: the refusal when a table is not a list of the working copy, before
// anything is changed.
std::optional<std::string> verifierTablesConnues(const EtatLan& etat, const Changements& changements);

// Under the lock, after the check and once the publication's revision is counted: removals
// then writes, each table copied once with the untouched records kept as they are (so the
// answers' pieces built from them stay valid), each id noted in the change log.
// Queued collaborators' changes to the same records are laid over again, as a whole
// publication does.
void appliquerChangements(EtatLan& etat, const Changements& changements);

}  // namespace talven::lan
