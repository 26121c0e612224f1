// Desktop services: the default handler for a file or link, and the machine identifier.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talven::platform {

// Hands `cible` (an absolute path or an address) to the desktop's default handler
// through an argument vector, never a shell, and does not wait for it. Returns the
// system's error text when the handler could not be started.
std::optional<std::string> ouvrirAvecApplicationParDefaut(const std::string& cible);

// Writes `octets` to a temporary file beside `cible`, flushes it to disk and renames
// it over `cible`: a reader sees the old file or the new one, never a torn one.
// Returns the system's error text on failure (the temporary file is removed).
std::optional<std::string> ecrireFichierAtomique(const std::filesystem::path& cible, std::string_view octets);

// First non-empty line of the first readable machine-id file, trimmed.
std::optional<std::string> lireIdentifiantMachine(
    const std::vector<std::filesystem::path>& fichiers = {"/etc/machine-id", "/var/lib/dbus/machine-id"});

}  // namespace talven::platform
