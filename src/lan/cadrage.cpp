#include "lan/cadrage.h"

#include <algorithm>

namespace talven::lan {

Cadrage Cadreur::refuser(MotifRefus motif) {
  motif_ = motif;
  tampon_.clear();
  tampon_.shrink_to_fit();
  return etat_ = Cadrage::Refusee;
}

Cadrage Cadreur::ajouter(std::string_view morceau) {
  if (etat_ != Cadrage::Suite) return etat_;
  if (!requete_) {
    // Only the tail of what was already searched can start the "\r\n\r\n".
    auto debut = tampon_.size() >= 3 ? tampon_.size() - 3 : 0;
    tampon_.append(morceau);
    auto fin = finEntete(std::string_view(tampon_).substr(debut));
    if (!fin) {
      // The listener reads another chunk only while at most kLimiteEntete bytes arrived.
      if (tampon_.size() > kLimiteEntete) return refuser(MotifRefus::EnteteTropLongue);
      return etat_;
    }
    auto finTete = debut + *fin;
    auto requete = analyserEntete(std::string_view(tampon_).substr(0, finTete));
    if (!requete) return refuser(MotifRefus::LigneRequeteInvalide);
    morceau = std::string_view(tampon_).substr(finTete);
    requete_ = std::move(*requete);
    requete_->corps.append(morceau.substr(0, static_cast<std::size_t>(requete_->longueurContenu)));
    tampon_.clear();
    tampon_.shrink_to_fit();
  } else {
    auto manque = static_cast<std::size_t>(requete_->longueurContenu) - requete_->corps.size();
    requete_->corps.append(morceau.substr(0, std::min(manque, morceau.size())));
  }
  if (requete_->corps.size() >= requete_->longueurContenu) etat_ = Cadrage::Complete;
  return etat_;
}

Cadrage Cadreur::terminer() {
  if (etat_ != Cadrage::Suite) return etat_;
  if (!requete_) return refuser(MotifRefus::FluxInterrompu);
  return etat_ = Cadrage::Complete;  // a short body: whatever arrived is used
}

Requete Cadreur::prendre() {
  Requete requete = std::move(*requete_);
  requete_.reset();
  return requete;
}

}  // namespace talven::lan
