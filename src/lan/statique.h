// Static pages: the page application from the embedded assets, "../dist" as a fallback.
#pragma once

#include "lan/http.h"
#include "lan/lan.h"

#include <filesystem>
#include <string_view>

namespace talven::lan {

struct SourcesStatiques {
  ResolveurAssets resolveur;             // "/index.html"-style keys
  std::filesystem::path dossierSecours;  // "../dist" in the real process
};

// The content type chosen from a file name's ending (for files read from the fallback folder).
std::string_view typeMime(std::string_view chemin);

// Marks the index page so the page application knows it is served to a collaborator.
std::string marquerIndex(std::string_view html);

Reponse servirStatique(const SourcesStatiques& sources, std::string_view chemin);

}  // namespace talven::lan
