/*
 * Supplies a Runtime without state; registering commands leaves the dispatcher as it was.
 */
#include "lan/lan.h"

namespace talven::lan {

class Runtime {};

std::shared_ptr<Runtime> creerRuntime(ResolveurAssets) { return std::make_shared<Runtime>(); }

void enregistrerCommandes(bridge::Dispatcher&, std::shared_ptr<Runtime>) {}

}  // namespace talven::lan
