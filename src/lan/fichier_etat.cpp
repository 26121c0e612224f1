#include "lan/fichier_etat.h"

#include "files/noms.h"
#include "platform/chemins.h"

#include <fstream>
#include <sstream>

namespace talven::lan {

std::optional<std::filesystem::path> cheminEtat(std::string_view identifiantPaquet) {
  auto base = platform::dossierDonneesLocales();
  if (!base) return std::nullopt;
  return *base / "TALVEN" / files::assainirNom(identifiantPaquet, "com.talven.app") / "wifi_state.json";
}

std::string contenuEtat(const EtatLan& etat) {
  json contenu = json::object();
  contenu["applied_op_uuids"] = json(etat.applied_op_uuids);
  // Changes a phone was told were accepted and the owner's page may not hold yet: they must
  // survive the process. Written only when there are some, so an idle file keeps its old form.
  if (!etat.enVol.empty() || !etat.mutations.empty()) {
    json attente = etat.enVol;
    for (const auto& m : etat.mutations) attente.push_back(m);
    contenu["mutations"] = std::move(attente);
  }
  contenu["revision"] = etat.revision;
  contenu["sessions"] = etat.sessions;
  return contenu.dump(-1, ' ', false, json::error_handler_t::replace);
}

void persisterEtat(EtatPartage& partage) {
  auto chemin = cheminEtat(partage.etat.identifiant_paquet);
  if (!chemin) return;
  partage.ecrivain->soumettre(std::move(*chemin), contenuEtat(partage.etat));
}

void enregistrerEtat(const EtatLan& etat) {
  auto chemin = cheminEtat(etat.identifiant_paquet);
  if (!chemin) return;
  ecrireEtatSurDisque(*chemin, contenuEtat(etat));
}

namespace {

// The owner's page may have stored a change of the last batch and edited or removed the
// record again before this restart: its publication then holds a later version, or a
// tombstone, which must stay what phones read and what their saves are checked against.
bool publicationPlusRecente(const EtatLan& etat, const json& mutation) {
  if (texte(mutation, "type") != "upsert") return false;
  auto record = mutation.find("record");
  if (record == mutation.end() || !record->is_object()) return false;
  auto nom = texte(mutation, "table");
  auto id = texte(*record, "id");
  for (const auto& t : *etat.tombstones)
    if (texte(t, "table") == nom && texte(t, "id") == id) return true;
  auto table = etat.tables.find(nom);
  if (table == etat.tables.end() || !table->second.liste) return false;
  for (const auto& publie : *table->second.liste) {
    if (!publie->aId || publie->id != id) continue;
    auto versionPubliee = entier(publie->valeur(), "version_enregistrement");
    auto versionRejouee = entier(*record, "version_enregistrement");
    return versionPubliee && versionRejouee && *versionPubliee >= *versionRejouee;
  }
  return false;
}

}  // namespace

void chargerEtat(EtatLan& etat, std::uint64_t maintenant) {
  auto chemin = cheminEtat(etat.identifiant_paquet);
  if (!chemin) return;
  std::ifstream flux(*chemin, std::ios::binary);
  if (!flux) return;
  std::ostringstream tampon;
  tampon << flux.rdbuf();
  auto contenu = json::parse(tampon.str(), nullptr, false);
  if (contenu.is_discarded() || !contenu.is_object()) return;

  if (auto it = contenu.find("sessions"); it != contenu.end() && it->is_array()) {
    json gardees = json::array();
    for (auto& session : *it) {
      if (!session.is_object() || vrai(session, "revoquee")) continue;
      auto expire = entier(session, "expire_le_ms");
      if (!expire || *expire <= maintenant) continue;
      gardees.push_back(std::move(session));
    }
    etat.sessions = std::move(gardees);
  }
  if (auto it = contenu.find("applied_op_uuids"); it != contenu.end() && it->is_array()) {
    etat.applied_op_uuids.clear();
    for (const auto& op : *it)
      if (op.is_string()) etat.applied_op_uuids.push_back(op.get<std::string>());
  }
  if (auto it = contenu.find("mutations"); it != contenu.end() && it->is_array()) {
    // Queued again for the owner's page, which applies each op_uuid once; those this
    // process still holds (sharing stopped and started again) are not doubled.
    auto connue = [&](const std::string& op) {
      for (const auto* liste : {&etat.enVol, &etat.mutations})
        for (const auto& m : *liste)
          if (texte(m, "op_uuid") == op) return true;
      return false;
    };
    for (auto& m : *it) {
      if (!m.is_object() || texte(m, "op_uuid").empty() || connue(texte(m, "op_uuid"))) continue;
      if (!publicationPlusRecente(etat, m)) rejouerMutation(etat.tables, m);
      etat.mutations.push_back(std::move(m));
    }
  }
  if (auto revision = entier(contenu, "revision"); revision && *revision > etat.revision) etat.revision = *revision;
}

}  // namespace talven::lan
