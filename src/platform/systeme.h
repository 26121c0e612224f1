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

// Hands `cible` (an absolute path or an address) to the desktop's default handler
// through an argument vector, never a shell, and does not wait for it. Returns the
// system's error text when the handler could not be started.
std::optional<std::string> ouvrirAvecApplicationParDefaut(const std::string& cible);

enum class Droits {
  Ordinaires,        // as the user's umask allows (documents the user opens elsewhere)
  ProprietaireSeul,  // 0600: files that hold secrets such as session tokens
};

// Writes `octets` to a fresh temporary file beside `cible`, flushes it to disk, renames
// it over `cible`, then flushes the folder so the rename itself survives a power cut: a
// reader sees the old file or the new one, never a torn one, even after a crash.
// Returns the system's error text on failure (the temporary file is removed).
std::optional<std::string> ecrireFichierAtomique(const std::filesystem::path& cible, std::string_view octets,
                                                 Droits droits = Droits::Ordinaires);

// Fills `octets` from the system's secure random source; false when it is unavailable.
bool octetsAleatoires(std::span<unsigned char> octets);

// First non-empty line of the first readable machine-id file, trimmed.
std::optional<std::string> lireIdentifiantMachine(const std::vector<std::filesystem::path>& fichiers = {
                                                      "/etc/machine-id", "/var/lib/dbus/machine-id"});

}  // namespace talven::platform
