// Per-user folders, resolved from the environment the way each platform expects.
#pragma once

#include <filesystem>
#include <optional>

namespace talven::platform {

// Per-user application data: LOCALAPPDATA when set (tests set it), else the XDG
// data home ($XDG_DATA_HOME, else $HOME/.local/share). Nothing when none is known.
std::optional<std::filesystem::path> dossierDonneesLocales();

// Where saved documents go: USERPROFILE/Documents when USERPROFILE is set; else
// the folder named by LOCALAPPDATA, with no Documents level; else the desktop's
// documents folder; else the data home; else the temporary folder.
std::filesystem::path dossierBaseEnregistrement();

// TMPDIR when set, else the system's temporary folder.
std::filesystem::path dossierTemporaire();

}  // namespace talven::platform
