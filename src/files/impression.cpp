// The paper of the next print: parsed from the page's words, kept for one print.
#include "files/fichiers.h"

#include <utility>

namespace talven::files {

namespace {

// A length of 1 to 4 digits with at most one decimal, in tenths of a millimetre.
std::optional<int> lireDixiemes(std::string_view texte) {
  // Without a point, find gives npos, and substr(0, npos) is the whole text: "80" is read as 80
  // with no decimal.
  auto point = texte.find('.');
  auto entier = texte.substr(0, point);
  std::string_view decimale = point == std::string_view::npos ? std::string_view{} : texte.substr(point + 1);
  // Refuses "80.", ".5" and "80.25". The cap of four digits also keeps valeur at 9999 or less, so
  // the int cannot overflow.
  if (entier.empty() || entier.size() > 4 || (point != std::string_view::npos && decimale.size() != 1))
    return std::nullopt;
  int valeur = 0;
  for (char c : entier) {
    if (c < '0' || c > '9') return std::nullopt;
    valeur = valeur * 10 + (c - '0');
  }
  int dixieme = 0;
  if (!decimale.empty()) {
    if (decimale[0] < '0' || decimale[0] > '9') return std::nullopt;
    dixieme = decimale[0] - '0';
  }
  // "143.5" gives 143 * 10 + 5 = 1435, and "80" gives 800.
  return valeur * 10 + dixieme;
}

}  // namespace

std::optional<Papier> lirePapier(std::string_view texte) {
  auto x = texte.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto largeur = lireDixiemes(texte.substr(0, x));
  // The split is at the first x, so a second one lands in the height and fails its digit test:
  // "80x100x5" is refused.
  auto hauteur = lireDixiemes(texte.substr(x + 1));
  if (!largeur || !hauteur) return std::nullopt;
  // Compared in whole tenths, so the limits are exact: 100 is 10 mm, and "9.9" (99) is refused.
  if (*largeur < 100 || *largeur > 5000 || *hauteur < 100 || *hauteur > 50000) return std::nullopt;
  return Papier{*largeur / 10.0, *hauteur / 10.0};
}

PapierSuivant::PapierSuivant(Horloge horloge) : horloge_(std::move(horloge)) {}

void PapierSuivant::demander(Papier papier) {
  std::lock_guard verrou(verrou_);
  // A second request before any print replaces the first and restarts the delay.
  papier_ = papier;
  demande_ = horloge_();
}

std::optional<Papier> PapierSuivant::prendre() {
  std::lock_guard verrou(verrou_);
  // The slot is emptied before the age test, so a request that came too late is dropped as well.
  auto papier = std::exchange(papier_, std::nullopt);
  if (papier && horloge_() - demande_ > kDelai) return std::nullopt;
  return papier;
}

void enregistrerCommandeImpression(bridge::Dispatcher& dispatcher, std::shared_ptr<PapierSuivant> papier) {
  dispatcher.enregistrer({
      "papier_impression_suivante",
      {{"papier", bridge::TypeArgument::Texte}},
      false,
      [papier](const nlohmann::json& args) {
        auto texte = args.at("papier").get<std::string>();
        auto lu = lirePapier(texte);
        if (!lu) return bridge::Resultat::echec("Format de papier invalide : " + texte + ".");
        papier->demander(*lu);
        return bridge::Resultat::rien();
      },
  });
}

}  // namespace talven::files
