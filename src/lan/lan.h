// LAN server: public face for the host's start-up and the command bridge.
#pragma once

#include "assets/assets.h"
#include "bridge/bridge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace talven::lan {

class Runtime;  // running flag + LAN state behind one lock

using ResolveurAssets = std::function<std::optional<assets::Asset>(std::string_view chemin)>;

// Created once at start-up (stopped); lives as long as the process.
std::shared_ptr<Runtime> creerRuntime(ResolveurAssets resolveur);

// Registers the six LAN commands on the dispatcher.
void enregistrerCommandes(bridge::Dispatcher& dispatcher, std::shared_ptr<Runtime> runtime);

}  // namespace talven::lan
