/*
 * Picks the folder for automatic backups, starts each backup there and deletes the oldest ones.
 * The folder is read again from the settings file at each command, with the default as fallback,
 * so nothing is cached between calls. Writing a backup is handed to EnregistrementsProgressifs,
 * which keeps the id and takes the pieces. Both starting and rotating rely on the same file name
 * test, so rotation recognises exactly the names that a start accepts. The mutex covers access to
 * the settings file, not the dialog or the work inside the folder.
 */
#include "files/sauvegarde_auto.h"

#include "platform/systeme.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace talven::files {
namespace {

constexpr std::string_view kPrefixe = "atl-sauvegarde-auto-";
constexpr std::string_view kSuffixe = ".talven.json";

std::string texteChemin(const std::filesystem::path& chemin) {
  auto u8 = chemin.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path cheminTexte(const std::string& texte) {
  return std::filesystem::path(std::u8string(texte.begin(), texte.end()));
}

}  // namespace

// The match is exact, which also keeps path separators out of a name that commencerDans takes as
// it is.
std::optional<std::uint64_t> instantSauvegardeAuto(std::string_view nom) {
  // The strict size test demands at least one digit and stops the prefix and suffix from
  // overlapping, so the subtraction below cannot wrap.
  if (nom.size() <= kPrefixe.size() + kSuffixe.size() || !nom.starts_with(kPrefixe) || !nom.ends_with(kSuffixe))
    return std::nullopt;
  auto chiffres = nom.substr(kPrefixe.size(), nom.size() - kPrefixe.size() - kSuffixe.size());
  // Sixteen digits stay far below the limit of 64 bits, so ms cannot overflow.
  if (chiffres.size() > 16) return std::nullopt;
  std::uint64_t ms = 0;
  for (char c : chiffres) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return ms;
}

SauvegardesAuto::SauvegardesAuto(std::filesystem::path reglage, std::filesystem::path parDefaut)
    : reglage_(std::move(reglage)), parDefaut_(std::move(parDefaut)) {}

// The caller must hold verrou_. choisi is set to true only when a usable folder was read; a
// missing, malformed or incomplete setting quietly gives the default.
std::filesystem::path SauvegardesAuto::dossier(bool* choisi) const {
  if (choisi) *choisi = false;
  std::ifstream fichier(reglage_, std::ios::binary);
  if (!fichier) return parDefaut_;
  std::string contenu((std::istreambuf_iterator<char>(fichier)), std::istreambuf_iterator<char>());
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // falls back too.
  auto json = nlohmann::json::parse(contenu, nullptr, false);
  if (!json.is_object() || !json.contains("dossier") || !json["dossier"].is_string()) return parDefaut_;
  auto chemin = cheminTexte(json["dossier"].get<std::string>());
  // A relative path would depend on the process's current directory.
  if (!chemin.is_absolute()) return parDefaut_;
  if (choisi) *choisi = true;
  return chemin;
}

bridge::Resultat SauvegardesAuto::decrire() const {
  std::lock_guard<std::mutex> garde(verrou_);
  bool choisi = false;
  auto d = dossier(&choisi);
  return bridge::Resultat::succes(nlohmann::json{{"dossier", texteChemin(d)}, {"choisi", choisi}}.dump());
}

bridge::Resultat SauvegardesAuto::choisir(const ChoixDossier& dialogue) {
  std::filesystem::path initial;
  {
    // Held only to read the starting folder: the dialog can stay open for long, and the other
    // commands must not wait for it.
    std::lock_guard<std::mutex> garde(verrou_);
    initial = dossier(nullptr);
  }
  auto choix = dialogue(initial);
  if (!choix) return bridge::Resultat::succes("");
  if (!choix->is_absolute()) return bridge::Resultat::echec("Dossier de sauvegarde refusé : chemin incomplet");
  std::lock_guard<std::mutex> garde(verrou_);
  std::error_code ec;
  // The error is not examined here: if the folder could not be made, the write below fails and
  // reports it.
  std::filesystem::create_directories(reglage_.parent_path(), ec);
  auto texte = nlohmann::json{{"dossier", texteChemin(*choix)}}.dump();
  if (auto erreur = platform::ecrireFichierAtomique(reglage_, texte, platform::Droits::ProprietaireSeul)) {
    return bridge::Resultat::echec("Dossier de sauvegarde non retenu : " + *erreur);
  }
  return bridge::Resultat::succes(nlohmann::json{{"dossier", texteChemin(*choix)}, {"choisi", true}}.dump());
}

bridge::Resultat SauvegardesAuto::commencer(std::string_view nomFichier, EnregistrementsProgressifs& progressifs) {
  // Must come first, since commencerDans does not check the name.
  if (!instantSauvegardeAuto(nomFichier)) return bridge::Resultat::echec("Nom de sauvegarde automatique refusé");
  bool choisi = false;
  std::filesystem::path d;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    d = dossier(&choisi);
  }
  std::error_code ec;
  // A folder the user picked is never made again: a removed USB key's mount point
  // would take the backup in its place, on the PC's own disk.
  if (!choisi) std::filesystem::create_directories(d, ec);
  // Also catches a default folder that could not be created just above.
  if (!std::filesystem::is_directory(d, ec)) {
    return bridge::Resultat::echec("Dossier de sauvegarde introuvable : " + texteChemin(d));
  }
  return progressifs.commencerDans(d, nomFichier);
}

bridge::Resultat SauvegardesAuto::tourner(std::uint64_t garder) {
  // With zero, the loop below would remove every backup.
  if (garder == 0) return bridge::Resultat::echec("Nombre de sauvegardes à garder invalide");
  std::filesystem::path d;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    d = dossier(nullptr);
  }
  std::error_code ec;
  std::vector<std::pair<std::uint64_t, std::filesystem::path>> fichiers;
  // The error_code forms do not throw. A failure to open or advance ends the loop and stays in ec,
  // so an incomplete listing is refused below before anything is removed.
  for (std::filesystem::directory_iterator it(d, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ecType;
    // is_regular_file follows links, so the second test is what leaves a link to a file alone.
    if (!it->is_regular_file(ecType) || it->is_symlink(ecType)) continue;
    auto nom = it->path().filename().u8string();
    if (auto ms = instantSauvegardeAuto(std::string_view(reinterpret_cast<const char*>(nom.data()), nom.size()))) {
      fichiers.emplace_back(*ms, it->path());
    }
  }
  if (ec) return bridge::Resultat::echec("Dossier de sauvegarde illisible : " + ec.message());
  // Sorted by the number in the name, oldest first, whatever the file's own date. Numbers put 9
  // before 10, where text would not.
  std::sort(fichiers.begin(), fichiers.end());
  std::uint64_t supprimes = 0;
  // Written as an addition because fichiers.size() - garder would wrap when there are fewer files
  // than to keep. With 7 files and garder at 5, indexes 0 and 1 go; with 3 files, none.
  for (std::size_t i = 0; i + garder < fichiers.size(); ++i) {
    std::error_code ecSuppression;
    // A file that cannot be removed is left out of the count and does not stop the others.
    if (std::filesystem::remove(fichiers[i].second, ecSuppression)) ++supprimes;
  }
  return bridge::Resultat::succes(nlohmann::json{{"supprimes", supprimes}}.dump());
}

void enregistrerCommandesSauvegardeAuto(bridge::Dispatcher& dispatcher, std::shared_ptr<SauvegardesAuto> sauvegardes,
                                        std::shared_ptr<EnregistrementsProgressifs> progressifs,
                                        ChoixDossier dialogue) {
  using bridge::TypeArgument;
  dispatcher.enregistrer({
      "dossier_sauvegarde_auto",
      {},
      false,
      [sauvegardes](const nlohmann::json&) { return sauvegardes->decrire(); },
  });
  // The dialog belongs to the window's thread: not a heavy command.
  dispatcher.enregistrer({
      "choisir_dossier_sauvegarde_auto",
      {},
      false,
      [sauvegardes, dialogue](const nlohmann::json&) { return sauvegardes->choisir(dialogue); },
  });
  dispatcher.enregistrer({
      "commencer_sauvegarde_auto",
      {{"nomFichier", TypeArgument::Texte}},
      true,
      [sauvegardes, progressifs](const nlohmann::json& args) {
        return sauvegardes->commencer(args.at("nomFichier").get<std::string>(), *progressifs);
      },
  });
  dispatcher.enregistrer({
      "tourner_sauvegardes_auto",
      {{"garder", TypeArgument::Texte}},
      true,
      [sauvegardes](const nlohmann::json& args) {
        auto garder = args.at("garder").get<std::string>();
        // Digits only and four at most, so stoull cannot throw. "0" passes here and is refused by
        // tourner.
        if (garder.empty() || garder.size() > 4 || garder.find_first_not_of("0123456789") != std::string::npos)
          return bridge::Resultat::echec("Nombre de sauvegardes à garder invalide");
        return sauvegardes->tourner(std::stoull(garder));
      },
  });
}

}  // namespace talven::files
