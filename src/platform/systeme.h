// Desktop services: the default handler for a file or link, the machine identifier,
// durable file replacement and the secure random source.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talven::platform {

// Hands `cible` (an absolute path or an address, UTF-8) to the desktop's default handler
// through an argument vector or ShellExecuteExW, never a shell, and does not wait for it.
// Returns the system's error text when the handler could not be started.
std::optional<std::string> ouvrirAvecApplicationParDefaut(const std::string& cible);

enum class Droits {
  Ordinaires,        // as the user's umask allows (documents the user opens elsewhere)
  ProprietaireSeul,  // 0600, or on Windows a DACL for the current user only: files that hold secrets
};

// Writes `octets` to a fresh temporary file beside `cible`, flushes it to disk, renames
// it over `cible`, then flushes the folder so the rename itself survives a power cut: a
// reader sees the old file or the new one, never a torn one, even after a crash.
// Returns the system's error text on failure (the temporary file is removed).
std::optional<std::string> ecrireFichierAtomique(const std::filesystem::path& cible, std::string_view octets,
                                                 Droits droits = Droits::Ordinaires);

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
