// Per-user folders, resolved from the environment the way each platform expects.
#pragma once

#include <filesystem>
#include <optional>

namespace talven::platform {

// Per-user application data: LOCALAPPDATA when set (tests set it), else the XDG
// data home ($XDG_DATA_HOME, else $HOME/.local/share). Nothing when none is known.
std::optional<std::filesystem::path> dossierDonneesLocales();

}  // namespace talven::platform
