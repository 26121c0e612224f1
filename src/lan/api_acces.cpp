// Endpoints that open and close sessions: information, salt, join, login, logout.
#include "lan/api.h"
#include "lan/fichier_etat.h"
#include "lan/sessions.h"
#include "lan/statique.h"

namespace talven::lan {
namespace {

// Expects `identifiantBas` already lowercased and the state lock held. The pointer leads into
// `etat.comptes`: it is good only under that lock and while no account is added or removed.
json* compteParIdentifiant(EtatLan& etat, const std::string& identifiantBas) {
  for (auto& compte : etat.comptes)
    if (compte.is_object() && minusculesUnicode(texte(compte, "identifiant")) == identifiantBas) return &compte;
  return nullptr;
}

// An empty digest means that login asks for the PIN alone.
bool aMotDePasse(const json& compte) { return !texte(compte, "mot_de_passe_hash_hex").empty(); }

// Digest sent by the page against the stored one: non-empty, same length, every byte equal.
bool empreinteCorrecte(const std::string& envoyee, const json& compte, std::string_view cle) {
  // Without the emptiness test, an empty stored digest would accept an empty one from the page.
  return !envoyee.empty() && estTexte(compte, cle) && egauxTempsConstant(texte(compte, cle), envoyee);
}

// First `n` code points of UTF-8 text.
std::string premiersCaracteres(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  // Each turn takes a lead byte with its continuation bytes, so the cut never splits a character:
  // three characters of "Zoé" are four bytes.
  for (std::size_t compte = 0; i < s.size() && compte < n; ++compte) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

}  // namespace

// Takes no request, so the answer does not depend on who asks or on a session.
Reponse apiInfo(EtatPartage& partage) {
  std::lock_guard verrou(partage.verrou);
  const auto& etat = partage.etat;
  json reponse = {{"mode_principal", true},
                  {"app_nom", etat.app_nom},
                  {"app_version", etat.app_version},
                  {"structure_nom", texte(*etat.structure, "nomOrganisme", "Mon Entreprise")},
                  {"revision", etat.revision}};
  return reponseJson(200, reponse);
}

Reponse apiSel(EtatPartage& partage, const Requete& requete) {
  // Trimmed and lowercased as in `apiConnexion`, so both find the same account for the same
  // typing.
  auto identifiant = minusculesUnicode(rogner(valeurRequete(requete.requete, "identifiant")));
  std::lock_guard verrou(partage.verrou);
  const json* compte = compteParIdentifiant(partage.etat, identifiant);
  if (!compte) return refus(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  if (!vrai(*compte, "actif")) return refus(403, "Ce compte a été révoqué par le Propriétaire.");
  // The page sends digests, not the PIN itself, so it needs the account's salt before login.
  // `a_mot_de_passe` tells it whether a password digest will be checked too.
  return reponseJson(200, {{"ok", true},
                           {"sel_hex", texte(*compte, "sel_hex")},
                           {"a_mot_de_passe", aMotDePasse(*compte)},
                           {"premier_acces", vrai(*compte, "premier_acces")}});
}

// Reserves an invitation and returns what the page needs to log in; it opens no session. The code
// is used up only when `apiConnexion` receives it as `code_invite`. A reserved invitation is not
// refused here, so the same person can join again until it is used, cancelled or expired.
Reponse apiRejoindre(EtatPartage& partage, const Requete& requete) {
  auto corps = lireCorps(requete.corps);
  auto code = rogner(texte(corps, "code"));
  std::lock_guard verrou(partage.verrou);
  auto& etat = partage.etat;
  json* invitation = nullptr;
  for (auto& candidate : etat.invitations) {
    // The type test keeps an invitation without a text code from matching an empty code sent by
    // the page.
    if (estTexte(candidate, "code") && texte(candidate, "code") == code) {
      invitation = &candidate;
      break;
    }
  }
  if (!invitation) return refus(404, "Code d'invitation introuvable sur l'appareil maître.");
  auto statut = texte(*invitation, "statut");
  if (statut == "consommee") return refus(400, "Cette invitation a déjà été utilisée.");
  if (statut == "annulee") return refus(400, "Cette invitation a été annulée.");
  auto expire = entier(*invitation, "expire_le_ms");
  // A missing or zero expiry means no limit. The comparison is strict: an expiry of 1000 still
  // passes at 1000 and is refused at 1001.
  if (expire && *expire != 0 && *expire < partage.horloge()) {
    (*invitation)["statut"] = "expiree";
    etat.invitations_maj = true;
    return refus(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  auto collaborateurId = texte(*invitation, "collaborateur_id");
  auto identifiantBas = minusculesUnicode(texte(*invitation, "identifiant"));
  const json* compte = nullptr;
  for (const auto& candidat : etat.comptes) {
    if (!candidat.is_object()) continue;
    // Both tests need a non-empty value, or an invitation without an id would match an account
    // without one. Accounts are tried in list order, so an earlier match by identifier wins over a
    // later match by id.
    bool parId = !collaborateurId.empty() && texte(candidat, "id") == collaborateurId;
    bool parIdentifiant =
        !identifiantBas.empty() && minusculesUnicode(texte(candidat, "identifiant")) == identifiantBas;
    if (parId || parIdentifiant) {
      compte = &candidat;
      break;
    }
  }
  // These refusals come before the reservation, so they leave the invitation's status as it was.
  if (!compte) return refus(404, "Compte collaborateur associé introuvable.");
  if (!vrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  etat.invitations_maj = true;
  return reponseJson(200, {{"ok", true},
                           {"identifiant", texte(*compte, "identifiant")},
                           {"nom_complet", texte(*compte, "nom_complet")},
                           {"role", texte(*compte, "role", "operateur")},
                           {"premier_acces", vrai(*compte, "premier_acces")},
                           {"a_mot_de_passe", aMotDePasse(*compte)},
                           {"sel_hex", texte(*compte, "sel_hex")}});
}

// Checks run from cheapest to last needed: account, pause, digests, first-access fields, token.
// Until the token is in hand only the failure counter changes, so a refused login never leaves an
// account or invitation half updated.
Reponse apiConnexion(EtatPartage& partage, const Requete& requete) {
  auto corps = lireCorps(requete.corps);
  auto identifiant = minusculesUnicode(rogner(texte(corps, "identifiant")));
  auto pin = texte(corps, "pin_hash_hex");
  auto motDePasse = texte(corps, "mot_de_passe_hash_hex");
  auto codeInvite = rogner(texte(corps, "code_invite"));
  auto nouveauSel = texte(corps, "nouveau_sel_hex");
  auto nouveauPin = texte(corps, "nouveau_pin_hash_hex");
  auto nouveauMdp = texte(corps, "nouveau_mdp_hash_hex");
  auto appareil = estTexte(corps, "device_label") ? premiersCaracteres(texte(corps, "device_label"), 80)
                                                  : std::string("Appareil collaborateur");

  std::lock_guard verrou(partage.verrou);
  auto& etat = partage.etat;
  auto maintenant = partage.horloge();
  json* compte = compteParIdentifiant(etat, identifiant);
  // Returns before the counter is looked up, because `[]` would create an entry for every unknown
  // name.
  if (!compte) return refus(401, "Identifiant introuvable sur l'appareil maître.");
  if (!vrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

  // The owner's PIN is six digits: without this pause any device on the network could try them all.
  auto& echecs = etat.echecsConnexion[identifiant];
  // The count is not reset when the pause ends. After 100 failures and 15 minutes one attempt is
  // checked again; if it fails, the count is 101 and a new pause starts at once. Only correct
  // digests clear it.
  if (echecs.consecutifs >= kEchecsAvantPause && maintenant < echecs.pauseJusquA) return refus(403, kMessagePause);
  // Counts a wrong PIN and a wrong password alike. The 100th failure starts the pause but still
  // gets its ordinary message; the next attempt gets the pause message.
  auto echouer = [&](std::string_view message) {
    if (++echecs.consecutifs >= kEchecsAvantPause) echecs.pauseJusquA = maintenant + kPauseConnexionMs;
    return refus(401, message);
  };
  if (!empreinteCorrecte(pin, *compte, "pin_hash_hex")) return echouer("Code PIN incorrect.");
  if (aMotDePasse(*compte) && !empreinteCorrecte(motDePasse, *compte, "mot_de_passe_hash_hex"))
    return echouer("Mot de passe incorrect.");
  // This destroys the entry `echecs` refers to, so neither `echecs` nor `echouer` may be used
  // below.
  etat.echecsConnexion.erase(identifiant);

  // The digests were right, so this refusal is not counted as a failure. Only presence is tested:
  // the lengths named in the message cannot be read from digests.
  if (vrai(*compte, "premier_acces")) {
    if (nouveauSel.empty() || nouveauPin.empty() || nouveauMdp.empty())
      return refus(400, "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et "
                        "votre nouveau PIN à 6 chiffres.");
  }
  // Drawn before any change, so that without random bytes the account keeps its old secrets.
  auto jeton = nouveauJeton(partage.aleatoire);
  if (!jeton) return refus(500, "Source aléatoire du système indisponible : connexion impossible.");

  // The salt and both digests must change together, since a digest only matches under the salt it
  // was made with.
  if (vrai(*compte, "premier_acces")) {
    (*compte)["sel_hex"] = nouveauSel;
    (*compte)["pin_hash_hex"] = nouveauPin;
    (*compte)["mot_de_passe_hash_hex"] = nouveauMdp;
    (*compte)["premier_acces"] = false;
    etat.comptes_maj = true;
  }
  if (!codeInvite.empty()) {
    bool consommee = false;
    // No early exit: every invitation carrying this code is marked. An unknown code changes
    // nothing and does not stop the login.
    for (auto& invitation : etat.invitations) {
      if (estTexte(invitation, "code") && texte(invitation, "code") == codeInvite) {
        invitation["statut"] = "consommee";
        consommee = true;
      }
    }
    if (consommee) etat.invitations_maj = true;
  }
  // Added beside the account's earlier sessions, which stay. Name and role are copied as they are
  // at this moment.
  etat.sessions.push_back({{"token", *jeton},
                           {"compte_id", texte(*compte, "id")},
                           {"identifiant", texte(*compte, "identifiant")},
                           {"nom_complet", texte(*compte, "nom_complet")},
                           {"role", texte(*compte, "role", "operateur")},
                           {"device_label", appareil},
                           {"cree_le_ms", maintenant},
                           {"derniere_activite_ms", maintenant},
                           {"expire_le_ms", maintenant + kDureeSessionMs},
                           {"revoquee", false}});
  // Called once, after the account, invitation and session changes, and still under the lock, so
  // no other request comes between them.
  persisterEtat(partage);
  return reponseJson(200, {{"ok", true},
                           {"token", *jeton},
                           {"compte", comptePublic(*compte)},
                           {"structure", *etat.structure},
                           {"revision", etat.revision}});
}

// Answers ok whatever the token was, so logging out twice is no error for the page.
Reponse apiDeconnexion(EtatPartage& partage, const Requete& requete) {
  std::lock_guard verrou(partage.verrou);
  revoquerJeton(partage.etat, requete.jeton);
  persisterEtat(partage);
  return reponseJson(200, {{"ok", true}});
}

}  // namespace talven::lan
