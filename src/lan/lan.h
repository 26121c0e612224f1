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

// What the runtime takes from its surroundings; tests replace the clock, the random source
// and the state file's disk.
struct OptionsRuntime {
  std::function<std::uint64_t()> horloge;                   // ms since 1970; system clock when empty
  std::function<bool(std::span<unsigned char>)> aleatoire;  // secure random bytes; the system's when empty
  std::filesystem::path dossierSecours = "../dist";         // pages not found among the embedded assets
  // Writes one generation of the state file (on the writer thread); a durable write when empty.
  std::function<void(const std::filesystem::path&, std::string_view)> ecritureEtat;
};

// Created once at start-up (stopped); lives as long as the process.
std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur);
std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur, OptionsRuntime options);

// Before the process exits: stops sharing and waits until the state file holds the last state.
void arreterAvantSortie(Runtime& runtime);

// Registers the LAN commands on the dispatcher.
void enregistrerCommandes(bridge::Dispatcher& dispatcher, std::shared_ptr<Runtime> runtime);

}  // namespace talven::lan
