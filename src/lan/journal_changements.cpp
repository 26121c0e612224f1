/*
 * Keeps a bounded log of changed records and answers what a phone at a given revision lacks. noter
 * appends at the back and trims the front, and depuis walks back from the newest entry. Revisions
 * must therefore be noted in ascending order, after repartir has set the starting point.
 */
#include "lan/journal_changements.h"

#include <algorithm>
#include <charconv>

namespace talven::lan {

void JournalChangements::repartir(std::uint64_t revision) {
  entrees_.clear();
  octets_ = 0;
  debut_ = revision;
  structure_ = tombstones_ = revision;
}

void JournalChangements::noter(std::uint64_t revision, const std::string& table, const std::string& id) {
  if (debut_ == UINT64_MAX) return;  // never started: every phone gets everything anyway
  entrees_.push_back({revision, table, id});
  octets_ += poids(entrees_.back());
  // With room for two entries, noting 5, 6, 7 drops 5 and raises debut_ to 5: a phone at 5 still
  // gets 6 and 7, one at 4 gets nothing. An entry heavier than octetsMax empties the log.
  while (!entrees_.empty() && (entrees_.size() > entreesMax || octets_ > octetsMax)) {
    // A phone at a revision before this entry's would miss it.
    debut_ = std::max(debut_, entrees_.front().revision);
    octets_ -= poids(entrees_.front());
    entrees_.pop_front();
  }
}

std::optional<JournalChangements::Depuis> JournalChangements::depuis(std::uint64_t revision,
                                                                     std::uint64_t courante) const {
  // A phone ahead of the current revision cannot be served from this log either.
  if (debut_ == UINT64_MAX || revision < debut_ || revision > courante) return std::nullopt;
  Depuis d;
  d.structure = structure_ > revision;
  d.tombstones = tombstones_ > revision;
  for (auto it = entrees_.rbegin(); it != entrees_.rend() && it->revision > revision; ++it)
    d.ids[it->table].insert(it->id);
  return d;
}

std::optional<std::uint64_t> lireRevision(std::string_view texte) {
  if (texte.empty() || texte.size() > 20) return std::nullopt;
  for (char c : texte)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t valeur = 0;
  auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  // Twenty digits can still exceed 64 bits: 18446744073709551616 passes the size test and is
  // refused here.
  if (erreur != std::errc() || fin != texte.data() + texte.size()) return std::nullopt;
  return valeur;
}

}  // namespace talven::lan
