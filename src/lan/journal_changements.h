// Which records changed at which revision, so that a phone holding revision R is sent the
// records written and removed since R instead of the whole snapshot (3 MB gzip at 50,000
// records for one changed record). Bounded by entries and by bytes; what falls off the
// front raises the oldest revision it can answer for, and older phones get everything.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace talven::lan {

inline constexpr std::size_t kEntreesJournalMax = 20000;
inline constexpr std::size_t kOctetsJournalMax = 2 * 1024 * 1024;

class JournalChangements {
 public:
  // Everything changed at `revision` (a whole publication, a start): nothing before it can
  // be answered with changes.
  void repartir(std::uint64_t revision);
  void noter(std::uint64_t revision, const std::string& table, const std::string& id);
  void noterStructure(std::uint64_t revision) { structure_ = revision; }
  void noterTombstones(std::uint64_t revision) { tombstones_ = revision; }

  struct Depuis {
    std::map<std::string, std::set<std::string>> ids;  // by table: written or removed since
    bool structure = false;
    bool tombstones = false;
  };
  // What changed after `revision`; nothing when the log does not reach back that far.
  std::optional<Depuis> depuis(std::uint64_t revision, std::uint64_t courante) const;

  std::uint64_t debut() const { return debut_; }
  std::size_t octets() const { return octets_; }
  std::size_t entrees() const { return entrees_.size(); }

  // Test hook: lower bounds, to reach them with a handful of changes.
  std::size_t entreesMax = kEntreesJournalMax;
  std::size_t octetsMax = kOctetsJournalMax;

 private:
  struct Entree {
    std::uint64_t revision;
    std::string table, id;
  };
  static std::size_t poids(const Entree& e) { return e.table.size() + e.id.size() + 32; }
  std::deque<Entree> entrees_;
  std::size_t octets_ = 0;
  std::uint64_t debut_ = UINT64_MAX;  // answers for revisions from here on; none before a start
  std::uint64_t structure_ = 0, tombstones_ = 0;
};

// `depuis` of a query: decimal digits only and within 64 bits, or nothing.
std::optional<std::uint64_t> lireRevision(std::string_view texte);

}  // namespace talven::lan
