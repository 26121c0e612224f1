#include "lan/cache_snapshot.h"

#include "lan/compression.h"
#include "lan/sessions.h"

#include <zlib.h>

#include <vector>

namespace talven::lan {
namespace {

std::string dumpCompact(const json& valeur) { return valeur.dump(-1, ' ', false, json::error_handler_t::replace); }

// Members in ascending byte order: compte, ok, revision, serie (only to a reader that asked
// for changes), then the shared parts.
std::string teteSnapshot(const std::string& compte, std::uint64_t revision, const std::string& serie) {
  auto tete = "{\"compte\":" + compte + ",\"ok\":true,\"revision\":" + std::to_string(revision) + ",";
  if (!serie.empty()) tete += "\"serie\":" + dumpCompact(json(serie)) + ",";
  return tete;
}

// Members in ascending byte order; `changements` tells the reader it holds only these.
std::string texteChangements(const std::string& compte, const VueSnapshot& vue) {
  const auto& c = vue.changements;
  std::string t = "{\"changements\":true,\"compte\":" + compte + ",\"depuis\":" + std::to_string(c.depuis) +
                  ",\"ok\":true,\"revision\":" + std::to_string(vue.revision) +
                  ",\"serie\":" + dumpCompact(json(vue.serie));
  if (c.structure) t += ",\"structure\":" + dumpCompact(*vue.structure);
  t += ",\"supprimees\":" + dumpCompact(json(c.supprimees)) + ",\"tables\":{";
  bool premiere = true;
  for (const auto& [nom, records] : c.ecrites) {
    if (!premiere) t.push_back(',');
    premiere = false;
    t += dumpCompact(json(nom)) + ":[";
    for (std::size_t i = 0; i < records.size(); ++i) t += (i ? "," : "") + records[i]->texte;
    t.push_back(']');
  }
  t.push_back('}');
  if (c.tombstones) t += ",\"tombstones\":" + dumpCompact(*vue.tombstones);
  t.push_back('}');
  return t;
}

// Records per cached piece of a table: a change of one record compresses its piece again,
// not its whole table.
constexpr std::size_t kRecordsParMorceau = 1000;

// The shared parts of the answer, in order, each with what decides its text: an object,
// or a run of records (kept, so their addresses name these contents only).
struct Partie {
  std::string cle;  // the part's name in the segment cache
  std::shared_ptr<const void> source;
  std::vector<Enregistrement> records;
  std::function<std::string()> texte;
};

std::string texteRecords(const std::vector<Enregistrement>& records, bool virguleAvant) {
  std::size_t taille = 1;
  for (const auto& record : records) taille += record->texte.size() + 1;
  std::string sortie;
  sortie.reserve(taille);
  bool premier = !virguleAvant;
  for (const auto& record : records) {
    if (!premier) sortie.push_back(',');
    premier = false;
    sortie += record->texte;
  }
  return sortie;
}

std::vector<Partie> parties(const VueSnapshot& vue) {
  std::vector<Partie> liste;
  liste.push_back({"structure", vue.structure, {}, [s = vue.structure] {
                     return "\"structure\":" + dumpCompact(*s) + ",\"tables\":{";
                   }});
  bool premiere = true;
  for (const auto& [nom, table] : vue.tables) {
    auto cle = (premiere ? "t:" : "t,") + nom;
    auto debut = (premiere ? "" : ",") + dumpCompact(json(nom)) + ":";
    premiere = false;
    if (!table.liste) {
      liste.push_back({cle, table.autre, {}, [debut, autre = table.autre] {
                         return debut + (autre ? dumpCompact(*autre) : "null");
                       }});
      continue;
    }
    liste.push_back({cle + "[", nullptr, {}, [debut] { return debut + "["; }});
    const auto& records = *table.liste;
    for (std::size_t k = 0; k * kRecordsParMorceau < records.size(); ++k) {
      auto debutMorceau = records.begin() + static_cast<std::ptrdiff_t>(k * kRecordsParMorceau);
      auto finMorceau =
          records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), (k + 1) * kRecordsParMorceau));
      std::vector<Enregistrement> morceau(debutMorceau, finMorceau);
      liste.push_back(
          {cle + "#" + std::to_string(k), nullptr, morceau, [morceau, k] { return texteRecords(morceau, k > 0); }});
    }
    liste.push_back({cle + "]", nullptr, {}, [] { return std::string("]"); }});
  }
  liste.push_back(
      {"tombstones", vue.tombstones, {}, [t = vue.tombstones] { return "},\"tombstones\":" + dumpCompact(*t) + "}"; }});
  return liste;
}

bool memesSources(const VueSnapshot& a, const VueSnapshot& b) {
  if (a.structure != b.structure || a.tombstones != b.tombstones || a.tables.size() != b.tables.size()) return false;
  for (auto i = a.tables.begin(), j = b.tables.begin(); i != a.tables.end(); ++i, ++j)
    if (i->first != j->first || i->second.liste != j->second.liste || i->second.autre != j->second.autre) return false;
  return true;
}

// A stored (uncompressed) deflate block sequence: the per-request head costs no compression.
std::string blocsStockes(std::string_view texte) {
  std::string sortie;
  do {
    auto n = std::min<std::size_t>(texte.size(), 65535);
    sortie.push_back('\0');  // not final, stored
    sortie.push_back(static_cast<char>(n & 0xFF));
    sortie.push_back(static_cast<char>(n >> 8));
    sortie.push_back(static_cast<char>(~n & 0xFF));
    sortie.push_back(static_cast<char>((~n >> 8) & 0xFF));
    sortie.append(texte.substr(0, n));
    texte.remove_prefix(n);
  } while (!texte.empty());
  return sortie;
}

}  // namespace

struct CacheSnapshot::Segment {
  // Kept alive, so their addresses name this content only.
  std::shared_ptr<const void> source;
  std::vector<Enregistrement> records;
  std::shared_ptr<const std::string> texte;
  std::shared_ptr<const std::string> deflate;  // made on the first gzip reader
  std::uint32_t crc = 0;
};

struct CacheSnapshot::Version {
  std::uint64_t numero = 0;
  VueSnapshot sources;                             // the shared parts only (compte and revision unused)
  std::map<std::string, std::string> validateurs;  // by public account text, under versions_
  // Filled once under construction_.
  std::vector<std::shared_ptr<Segment>> segments;
  std::vector<std::shared_ptr<const std::string>> textes, deflates;
  bool textesPrets = false, deflatePret = false;
  std::uint32_t crc = 0;
  std::uint64_t taille = 0;
};

std::shared_ptr<CacheSnapshot::Version> CacheSnapshot::version(const VueSnapshot& vue) {
  std::lock_guard verrou(versions_);
  if (courante_ && memesSources(courante_->sources, vue)) return courante_;
  // A request that read the state just before a change may arrive after a newer one.
  if (precedente_ && memesSources(precedente_->sources, vue)) return precedente_;
  auto nouvelle = std::make_shared<Version>();
  nouvelle->numero = prochainNumero_++;
  nouvelle->sources.structure = vue.structure;
  nouvelle->sources.tombstones = vue.tombstones;
  nouvelle->sources.tables = vue.tables;
  precedente_ = std::move(courante_);
  courante_ = nouvelle;
  return nouvelle;
}

std::string CacheSnapshot::validateur(Version& version, const std::string& compte) {
  std::lock_guard verrou(versions_);
  auto it = version.validateurs.find(compte);
  if (it != version.validateurs.end()) return it->second;
  // Random, not derived from the content: a validator tells nothing about what it names,
  // and one account's validator never matches another account's answer.
  auto aleatoire = nouveauJeton(aleatoire_);
  if (!aleatoire) return {};
  // Accounts are few; the bound only guards against unbounded growth.
  if (version.validateurs.size() >= 256) version.validateurs.clear();
  auto valeur = "W/\"" + aleatoire->substr(0, 32) + "\"";
  version.validateurs.emplace(compte, valeur);
  return valeur;
}

void CacheSnapshot::construireTextes(Version& version) {
  if (version.textesPrets) return;
  std::map<std::string, std::shared_ptr<Segment>> gardes;
  for (auto& partie : parties(version.sources)) {
    auto it = segments_.find(partie.cle);
    std::shared_ptr<Segment> segment;
    if (it != segments_.end() && it->second->source == partie.source && it->second->records == partie.records) {
      segment = it->second;
    } else {
      segment = std::make_shared<Segment>();
      segment->source = partie.source;
      segment->records = partie.records;
      segment->texte = std::make_shared<const std::string>(partie.texte());
    }
    gardes[partie.cle] = segment;
    version.segments.push_back(segment);
    version.textes.push_back(segment->texte);
    version.taille += segment->texte->size();
  }
  // Parts of older contents go; the current ones stay for the next change.
  segments_ = std::move(gardes);
  version.textesPrets = true;
}

void CacheSnapshot::construireDeflate(Version& version) {
  construireTextes(version);
  if (version.deflatePret) return;
  std::uint32_t crc = 0;
  for (auto& segment : version.segments) {
    if (!segment->deflate) {
      auto d = deflaterSegment(*segment->texte, kNiveauCache);
      segment->crc = d.crc;
      segment->deflate = std::make_shared<const std::string>(std::move(d.octets));
    }
    crc = enchainerCrc(crc, segment->crc, segment->texte->size());
    version.deflates.push_back(segment->deflate);
  }
  version.crc = crc;
  version.deflatePret = true;
}

Reponse CacheSnapshot::repondre(const VueSnapshot& vue, const Requete& requete) {
  auto courante = version(vue);
  auto compte = dumpCompact(vue.compte);
  Reponse reponse;
  reponse.typeContenu = kTypeJson;
  reponse.validateur = validateur(*courante, compte);
  reponse.varieSelonEncodage = true;
  if (!requete.siAucunCorrespond.empty() && correspondValidateur(requete.siAucunCorrespond, reponse.validateur)) {
    reponse.statut = 304;
    return reponse;
  }
  bool gzip = accepteGzip(requete.accepteEncodage);
  if (vue.changements.actifs) {
    // Small and different for each reader's revision: made per request, never cached.
    auto texte = texteChangements(compte, vue);
    if (gzip) reponse.encodage = "gzip";
    reponse.corps = gzip ? lan::gzip(texte, kNiveauTete) : std::move(texte);
    return reponse;
  }
  auto tete = teteSnapshot(compte, vue.revision, vue.serie);
  {
    std::lock_guard verrou(construction_);
    if (gzip) construireDeflate(*courante);
    else construireTextes(*courante);
  }
  if (!gzip) {
    reponse.corps = std::move(tete);
    reponse.suite = courante->textes;
    return reponse;
  }
  reponse.encodage = "gzip";
  reponse.corps = std::string(enteteGzip()) + blocsStockes(tete);
  reponse.suite = courante->deflates;
  auto crcTete = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(tete.data()), tete.size()));
  reponse.suite.push_back(std::make_shared<const std::string>(
      finGzip(enchainerCrc(crcTete, courante->crc, courante->taille), tete.size() + courante->taille)));
  return reponse;
}

}  // namespace talven::lan
