#include "assets/assets.h"

namespace talven::assets {

std::optional<Asset> resoudre(std::string_view) { return std::nullopt; }

}  // namespace talven::assets
