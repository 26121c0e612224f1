// Desktop services: the default handler for a file or link, the machine identifier,
// durable file replacement and the secure random source.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talven::platform {

// What may be handed to the desktop's default handler: a secure address, or a file of a
// type the product writes (pdf, csv, json, txt, png, in any case). The handler of a saved
// .bat, .exe, .js or .lnk would run it.
inline bool cibleOuvrable(std::string_view cible) {
  if (cible.starts_with("https://")) return true;
  auto point = cible.find_last_of("./\\");
  if (point == std::string_view::npos || cible[point] != '.') return false;
  std::string extension;
  for (char c : cible.substr(point + 1)) extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == "pdf" || extension == "csv" || extension == "json" || extension == "txt" || extension == "png";
}

inline constexpr const char* kErreurTypeNonOuvrable = "Type de fichier non ouvert automatiquement";

// Hands `cible` (an absolute path or an address, UTF-8) to the desktop's default handler
// through an argument vector or ShellExecuteExW, never a shell, and does not wait for it.
// Returns the system's error text when the handler could not be started, and refuses
// (without starting anything) what cibleOuvrable refuses.
std::optional<std::string> ouvrirAvecApplicationParDefaut(const std::string& cible);

enum class Droits {
  Ordinaires,        // as the user's umask allows (documents the user opens elsewhere)
  ProprietaireSeul,  // 0600, or on Windows a DACL for the current user only: files that hold secrets
};

// A file written in pieces under a fresh temporary name beside `cible`. `terminer`
// flushes it to disk, renames it over `cible`, then flushes the folder so the rename
// itself survives a power cut: a reader sees the old file or the new one, never a torn
// one. Until then nothing exists under `cible`; a failed piece, `abandonner` or the
// object's end removes the temporary file.
class EcritureProgressive {
 public:
  struct Ouverture {
    std::unique_ptr<EcritureProgressive> ecriture;
    std::string erreur;  // the system's error text when the temporary file could not be made
  };
  static Ouverture ouvrir(const std::filesystem::path& cible, Droits droits = Droits::Ordinaires);

  ~EcritureProgressive();
  EcritureProgressive(const EcritureProgressive&) = delete;
  EcritureProgressive& operator=(const EcritureProgressive&) = delete;

  // The system's error text on failure, after which the file is abandoned.
  std::optional<std::string> ajouter(std::string_view octets);
  std::optional<std::string> terminer();
  void abandonner();

  const std::filesystem::path& temporaire() const;

  struct Poignee;

 private:
  explicit EcritureProgressive(std::unique_ptr<Poignee> poignee);
  std::unique_ptr<Poignee> poignee_;
};

// The whole of `octets` as one piece (see EcritureProgressive). Returns the system's
// error text on failure (the temporary file is removed).
inline std::optional<std::string> ecrireFichierAtomique(const std::filesystem::path& cible, std::string_view octets,
                                                        Droits droits = Droits::Ordinaires) {
  auto ouverture = EcritureProgressive::ouvrir(cible, droits);
  if (!ouverture.ecriture) return ouverture.erreur;
  if (auto erreur = ouverture.ecriture->ajouter(octets)) return erreur;
  return ouverture.ecriture->terminer();
}

// Simple Unicode lower-case mapping of one code point, as the system knows it (the C.UTF-8
// locale, or Windows' invariant locale): covers the accented Latin letters of identifiers.
// A point the system cannot map comes back unchanged.
char32_t minusculeUnicode(char32_t point);

// Fills `octets` from the system's secure random source; false when it is unavailable.
bool octetsAleatoires(std::span<unsigned char> octets);

#ifdef _WIN32
// MachineGuid of HKLM\SOFTWARE\Microsoft\Cryptography in the 64-bit view of the registry,
// read through the registry API (no command interpreter, no reg tool), trimmed.
std::optional<std::string> lireIdentifiantMachine();

enum class RacineRegistre { Machine, Utilisateur };
// A text value (REG_SZ) of the 64-bit registry view, trimmed; nothing when the key or the
// value is missing, empty or of another type.
std::optional<std::string> lireTexteRegistre(RacineRegistre racine, const std::string& cle, const std::string& nom);
#else
// First non-empty line of the first readable machine-id file, trimmed.
std::optional<std::string> lireIdentifiantMachine(const std::vector<std::filesystem::path>& fichiers = {
                                                      "/etc/machine-id", "/var/lib/dbus/machine-id"});
#endif

}  // namespace talven::platform
