/*
 * Keeps one small JSON record, the journal's anchor, in a file under a given folder, and offers
 * reading and writing it as two bridge commands. Both directions pass the same field checks, so a
 * damaged or edited file is refused on reading just as bad arguments are on writing. Nothing is
 * held in memory between calls: the file is the only state, and failures come back as error
 * results.
 */
#include "files/ancre.h"

#include "platform/systeme.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

namespace talven::files {
namespace {

constexpr std::size_t kTailleMax = 4096;

bool hexMinuscule(std::string_view s, std::size_t longueur) {
  if (s.size() != longueur) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A UUID-like identifier: hex digits and dashes only, so that nothing else reaches the file.
bool identifiantValide(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  }
  return true;
}

// Accepts printable ASCII without spaces, and also an empty text. Bytes from 0x80 up fail whether
// char is signed or not, so dump() never meets invalid UTF-8, on which it would throw.
bool horodatageValide(std::string_view s) {
  if (s.size() > 40) return false;
  for (char c : s) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

// A length of 0 goes with an empty hash; any other length needs exactly 64 lowercase hex digits.
bool ancreValide(const AncreJournal& a) {
  return identifiantValide(a.base) && horodatageValide(a.horodatage) &&
         (a.longueur == 0 ? a.hash.empty() : hexMinuscule(a.hash, 64));
}

// For example, 1700000000123 ms splits into 1700000000 s and 123 ms, giving
// "2023-11-14T22:13:20.123Z".
std::string isoUtc(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  std::time_t secondes = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &secondes);
#else
  gmtime_r(&secondes, &tm);
#endif
  char texte[32];
  std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return texte;
}

}  // namespace

bridge::Resultat lireAncreJournal(const std::filesystem::path& dossier) {
  auto chemin = dossier / kFichierAncre;
  std::error_code ec;
  // A missing file leaves ec clear and is a success with an empty text; ec is set only when the
  // lookup itself failed.
  if (!std::filesystem::exists(chemin, ec)) {
    if (ec) return bridge::Resultat::echec(std::string(kErreurAncreIllisible) + " : " + ec.message());
    return bridge::Resultat::succes("");
  }
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier) return bridge::Resultat::echec(std::string(kErreurAncreIllisible) + " : lecture impossible");
  std::string contenu;
  // One byte more than the limit is requested: 4096 bytes read still pass, 4097 prove the file too
  // long without loading the rest.
  contenu.resize(kTailleMax + 1);
  fichier.read(contenu.data(), static_cast<std::streamsize>(contenu.size()));
  contenu.resize(static_cast<std::size_t>(fichier.gcount()));
  if (contenu.size() > kTailleMax)
    return bridge::Resultat::echec(std::string(kErreurAncreIllisible) + " : contenu invalide");
  // Without exceptions, a syntax error yields a discarded value, which is_object() refuses. Each
  // contains() comes before its operator[], which would otherwise insert a null.
  auto json = nlohmann::json::parse(contenu, nullptr, false);
  bool forme = json.is_object() && json.contains("base") && json["base"].is_string() && json.contains("longueur") &&
               json["longueur"].is_number_unsigned() && json.contains("hash") && json["hash"].is_string() &&
               json.contains("horodatage") && json["horodatage"].is_string() && json.contains("ancre_le") &&
               json["ancre_le"].is_string();
  if (!forme || !ancreValide({json["base"].get<std::string>(), json["longueur"].get<std::uint64_t>(),
                              json["hash"].get<std::string>(), json["horodatage"].get<std::string>()})) {
    return bridge::Resultat::echec(std::string(kErreurAncreIllisible) + " : contenu invalide");
  }
  return bridge::Resultat::succes(json.dump());
}

bridge::Resultat ecrireAncreJournal(const AncreJournal& ancre, const std::filesystem::path& dossier,
                                    const HorlogeMur& horloge) {
  // Checked before the disk is touched, so a refused anchor leaves the folder and the earlier
  // record as they were.
  if (!ancreValide(ancre)) return bridge::Resultat::echec(kErreurAncreInvalide);
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) return bridge::Resultat::echec("Ancre du journal non écrite : " + ec.message());
  nlohmann::json json = {{"base", ancre.base},
                         {"longueur", ancre.longueur},
                         {"hash", ancre.hash},
                         {"horodatage", ancre.horodatage},
                         {"ancre_le", isoUtc(horloge())}};
  auto texte = json.dump();
  if (auto erreur =
          platform::ecrireFichierAtomique(dossier / kFichierAncre, texte, platform::Droits::ProprietaireSeul)) {
    return bridge::Resultat::echec("Ancre du journal non écrite : " + *erreur);
  }
  return bridge::Resultat::succes(texte);
}

void enregistrerCommandesAncre(bridge::Dispatcher& dispatcher, std::filesystem::path dossier) {
  using bridge::TypeArgument;
  dispatcher.enregistrer({
      "lire_ancre_journal",
      {},
      false,
      [dossier](const nlohmann::json&) { return lireAncreJournal(dossier); },
  });
  // The length travels as decimal text: the bridge's integers stop at a port number.
  dispatcher.enregistrer({
      "ancrer_journal",
      {{"base", TypeArgument::Texte},
       {"longueur", TypeArgument::Texte},
       {"hash", TypeArgument::Texte},
       {"horodatage", TypeArgument::Texte}},
      true,
      [dossier](const nlohmann::json& args) {
        // At most 15 digits, so 999999999999999 is the largest length: stoull can neither overflow
        // nor throw, and "007" reads as 7.
        auto longueur = args.at("longueur").get<std::string>();
        if (longueur.empty() || longueur.size() > 15 || longueur.find_first_not_of("0123456789") != std::string::npos)
          return bridge::Resultat::echec(kErreurAncreInvalide);
        return ecrireAncreJournal({args.at("base").get<std::string>(), std::stoull(longueur),
                                   args.at("hash").get<std::string>(), args.at("horodatage").get<std::string>()},
                                  dossier);
      },
  });
}

}  // namespace talven::files
