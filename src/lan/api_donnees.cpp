// Endpoints on the working copy: snapshot read and mutation.
#include "lan/api.h"
#include "lan/cache_snapshot.h"
#include "lan/fichier_etat.h"
#include "lan/sessions.h"

#include <set>

namespace talven::lan {
namespace {

// An upsert that brings the list to 1001 drops the oldest op_uuid; a resend of that one would then
// be applied as a new mutation.
constexpr std::size_t kMaxOpUuids = 1000;

// Leaves at most one tombstone per table and id: the old one is filtered out before `ajout` goes
// in. An upsert passes null, since a record that exists again must not stay listed as deleted.
void retirerTombstones(EtatLan& etat, const std::string& table, const std::string& id, const json* ajout) {
  // Built aside and swapped in, never edited in place: a snapshot being answered off the lock
  // still reads the old list, and the cache tells a change by the pointer.
  auto liste = std::make_shared<json>(json::array());
  for (const auto& t : *etat.tombstones)
    if (!(texte(t, "table") == table && texte(t, "id") == id)) liste->push_back(t);
  if (ajout) liste->push_back(*ajout);
  etat.tombstones = std::move(liste);
}

// Each id the log names is written when the working copy holds it, removed otherwise.
ChangementsDepuis changementsDepuis(const EtatLan& etat, std::uint64_t depuis, const JournalChangements::Depuis& d) {
  ChangementsDepuis c;
  c.actifs = true;
  c.depuis = depuis;
  c.structure = d.structure;
  c.tombstones = d.tombstones;
  for (const auto& [nom, ids] : d.ids) {
    // Ids leave this set as the scan finds them. If the log names a, b and c and the table holds c
    // and a, `ecrites` gets c then a (table order) and b is left over as removed.
    std::set<std::string_view> restants(ids.begin(), ids.end());
    auto table = etat.tables.find(nom);
    if (table != etat.tables.end() && table->second.liste) {
      for (const auto& record : *table->second.liste) {
        if (restants.empty()) break;
        if (!record->aId) continue;
        if (auto it = restants.find(record->id); it != restants.end()) {
          c.ecrites[nom].push_back(record);
          restants.erase(it);
        }
      }
    }
    // A table that is gone, or is not a list, skips the scan, so all its ids end up here. They are
    // copied into strings because the view is read after the lock is released.
    for (auto id : restants) c.supprimees[nom].emplace_back(id);
  }
  return c;
}

}  // namespace

// The inner block holds the state lock just long enough to check the session and gather the view;
// serialising and compressing happen in repondre() after it closes, so slow answers don't hold up
// mutations.
Reponse apiSnapshot(EtatPartage& partage, const Requete& requete) {
  VueSnapshot vue;
  std::shared_ptr<CacheSnapshot> cache;
  {
    std::lock_guard verrou(partage.verrou);
    auto& etat = partage.etat;
    auto session = validerSession(etat, requete.jeton, partage.horloge());
    if (!session.ok) return refus(401, session.message);
    vue.compte = comptePublic(std::move(session.compte));
    vue.revision = etat.revision;
    vue.structure = etat.structure;
    vue.tombstones = etat.tombstones;
    vue.tables = etat.tables;
    // Created under the lock so that simultaneous first readers share one cache; the local pointer
    // keeps it alive once the lock is gone.
    if (!partage.cacheSnapshot) partage.cacheSnapshot = std::make_shared<CacheSnapshot>(partage.aleatoire);
    cache = partage.cacheSnapshot;
    // Without `depuis` the answer is the whole snapshot as it always was; with it, the
    // changes when this start's log reaches back to that revision, else the whole
    // snapshot naming the start so the next read can ask for changes.
    auto depuisTexte = valeurRequete(requete.requete, "depuis");
    if (!depuisTexte.empty()) {
      vue.serie = etat.serie;
      auto depuis = lireRevision(depuisTexte);
      // The emptiness test matters: without it, a state with no serie would match a request that
      // names none, and revisions of different starts could be compared.
      bool memeSerie = !etat.serie.empty() && valeurRequete(requete.requete, "serie") == etat.serie;
      if (depuis && memeSerie) {
        if (auto d = etat.journal.depuis(*depuis, etat.revision))
          vue.changements = changementsDepuis(etat, *depuis, *d);
      }
    }
  }
  return cache->repondre(vue, requete);
}

// Checks run in order: session, role, parameters, replay, then the type's own. Each refusal
// returns before tables, tombstones, queue or revision change. The body is parsed before the lock
// is taken, so a large one doesn't block other requests.
Reponse apiMutation(EtatPartage& partage, const Requete& requete) {
  auto corps = lireCorps(requete.corps);
  std::lock_guard verrou(partage.verrou);
  auto& etat = partage.etat;
  auto maintenant = partage.horloge();
  auto session = validerSession(etat, requete.jeton, maintenant);
  if (!session.ok) return refus(401, session.message);
  const auto& laSession = etat.sessions[session.position];
  // A session without a role falls back to the read-only one.
  auto role = texte(laSession, "role", "lecteur");
  auto utilisateur = texte(laSession, "identifiant");
  if (utilisateur.empty()) utilisateur = "collab";
  auto type = texte(corps, "type");
  auto table = texte(corps, "table");
  auto opUuid = texte(corps, "op_uuid");

  if (role == "lecteur") return refus(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && role == "operateur")
    return refus(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  if (table.empty() || opUuid.empty()) return refus(400, "Paramètres de mutation incomplets (table/op_uuid).");
  // Must come before the version check. An upsert with base_version 3 over version 3 stores
  // version 4; its resend, still saying 3, would otherwise get a 409 for its own write.
  for (const auto& deja : etat.applied_op_uuids)
    if (deja == opUuid) return reponseJson(200, {{"ok", true}, {"idempotent", true}, {"revision", etat.revision}});
  auto horodatage = horodatageIso(maintenant);

  if (type == "upsert") {
    auto itRecord = corps.find("record");
    if (itRecord == corps.end() || !itRecord->is_object()) return refus(400, "Enregistrement manquant.");
    json record = std::move(*itRecord);
    if (!estTexte(record, "id") || texte(record, "id").empty())
      return refus(400, "Identifiant d'enregistrement manquant.");
    auto id = texte(record, "id");
    auto base = entier(corps, "base_version");
    std::uint64_t version = 1;
    std::string creeLe = horodatage;
    // Points into the current list, so it must not be used after remplacerOuAjouter().
    const Enregistrement* existant = nullptr;
    if (auto it = etat.tables.find(table); it != etat.tables.end() && it->second.liste) {
      for (const auto& candidat : *it->second.liste) {
        if (candidat->aId && candidat->id == id) {
          existant = &candidat;
          break;
        }
      }
    }
    if (existant) {
      auto stockeAvant = (*existant)->valeur();
      auto actuelle = entier(stockeAvant, "version_enregistrement").value_or(1);
      // Stored 5 with base 4 is a conflict. Without a base_version, or with `force`, the write
      // goes through whatever is stored.
      if (base && !vrai(corps, "force") && *base < actuelle) {
        return reponseJson(409, {{"ok", false},
                                 {"conflict", true},
                                 {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                 {"current", stockeAvant},
                                 {"revision", etat.revision}});
      }
      // Goes above both sides: stored 5 with a forced base 3 gives 6, stored 2 with base 7 gives
      // 8. A new record stays at 1, whatever base was sent.
      version = std::max(actuelle, base.value_or(0)) + 1;
      if (estTexte(stockeAvant, "cree_le")) creeLe = texte(stockeAvant, "cree_le");
    }
    // These fields replace whatever the client sent, so version and dates come from the host, and
    // `cree_le` survives from the stored record.
    record["version_enregistrement"] = version;
    record["op_uuid"] = opUuid;
    record["cree_le"] = creeLe;
    record["modifie_le"] = horodatage;
    record["est_formation"] = false;
    remplacerOuAjouter(etat.tables, table, versEnregistrement(record));
    retirerTombstones(etat, table, id, nullptr);
    etat.applied_op_uuids.push_back(opUuid);
    while (etat.applied_op_uuids.size() > kMaxOpUuids) etat.applied_op_uuids.pop_front();
    // Queued with the stamped record, so a replay over a later publication restores this same
    // version and dates.
    etat.mutations.push_back(
        {{"op_uuid", opUuid}, {"type", "upsert"}, {"table", table}, {"record", record}, {"utilisateur", utilisateur}});
    // Counted before the log is written: a reader at 41 asks for what came after 41, so this
    // change has to be noted under 42.
    ++etat.revision;
    etat.journal.noter(etat.revision, table, id);
    etat.journal.noterTombstones(etat.revision);
    persisterEtat(partage);
    partage.changementRecu.notify_all();
    return reponseJson(200, {{"ok", true}, {"record", std::move(record)}, {"revision", etat.revision}});
  }
  if (type == "delete") {
    auto id = texte(corps, "id");
    if (id.empty()) return refus(400, "Identifiant à supprimer manquant.");
    // An id the table doesn't hold is not refused: the tombstone, the queue entry and the new
    // revision are still made.
    supprimerId(etat.tables, table, id);
    json tombstone = {{"table", table}, {"id", id}, {"deleted_at", horodatage}, {"deleted_by", utilisateur}};
    retirerTombstones(etat, table, id, &tombstone);
    etat.applied_op_uuids.push_back(opUuid);
    // The id sits at the top level here, not inside a `record` as for an upsert; idDeMutation()
    // relies on that difference.
    etat.mutations.push_back(
        {{"op_uuid", opUuid}, {"type", "delete"}, {"table", table}, {"id", id}, {"utilisateur", utilisateur}});
    ++etat.revision;
    etat.journal.noter(etat.revision, table, id);
    etat.journal.noterTombstones(etat.revision);
    persisterEtat(partage);
    partage.changementRecu.notify_all();
    return reponseJson(200, {{"ok", true}, {"revision", etat.revision}});
  }
  return refus(400, "Type de mutation inconnu.");
}

}  // namespace talven::lan
