// Embedded page assets: Brotli-compressed at build time, decoded on demand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talven::assets {

struct Asset {
  std::string octets;  // decompressed bytes
  std::string mime;
};

// Exact key from the site root, beginning with "/" ("/index.html",
// "/assets/index-XXXX.js", "/icones/cadenas.svg"). Nothing for unknown keys.
std::optional<Asset> resoudre(std::string_view chemin);

}  // namespace talven::assets
