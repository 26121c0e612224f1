// LAN server: public face for the host's start-up and the command bridge.
#pragma once

#include "assets/assets.h"
#include "bridge/bridge.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace talven::lan {

class Runtime;  // running flag + LAN state behind one lock

using ResolveurAssets = std::function<std::optional<assets::Asset>(std::string_view chemin)>;

// What the runtime takes from its surroundings; tests replace the clock and the random source.
struct OptionsRuntime {
  std::function<std::uint64_t()> horloge;                    // ms since 1970; system clock when empty
  std::function<bool(std::span<unsigned char>)> aleatoire;  // secure random bytes; getrandom() when empty
  std::filesystem::path dossierSecours = "../dist";          // pages not found among the embedded assets
};

// Created once at start-up (stopped); lives as long as the process.
std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur);
std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur, OptionsRuntime options);

// Registers the six LAN commands on the dispatcher.
void enregistrerCommandes(bridge::Dispatcher& dispatcher, std::shared_ptr<Runtime> runtime);

}  // namespace talven::lan
