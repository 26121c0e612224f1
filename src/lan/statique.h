// Static pages: the page application from the embedded assets, "../dist" as a fallback.
#pragma once

#include "lan/http.h"
#include "lan/lan.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace talven::lan {

// The gzip form of each file served, made on its first gzip reader and kept while the
// file's bytes stay the same.
class CacheGzip {
 public:
  // The gzip member of these bytes served under this key; nothing when it would not be smaller.
  std::shared_ptr<const std::string> gzip(const std::string& cle, const std::string& octets);

 private:
  struct Entree {
    std::string octets;
    std::shared_ptr<const std::string> gzip;  // null: not smaller than the bytes
  };
  std::mutex verrou_;
  std::map<std::string, Entree> entrees_;
  std::size_t total_ = 0;
};

struct SourcesStatiques {
  ResolveurAssets resolveur;             // "/index.html"-style keys
  std::filesystem::path dossierSecours;  // "../dist" in the real process
  std::shared_ptr<CacheGzip> cacheGzip = std::make_shared<CacheGzip>();
};

// The content type chosen from a file name's ending (for files read from the fallback folder).
std::string_view typeMime(std::string_view chemin);

// Marks the index page so the page application knows it is served to a collaborator.
std::string marquerIndex(std::string_view html);

// `gzip`: the request accepts it; the answer is then compressed when that makes it smaller.
Reponse servirStatique(const SourcesStatiques& sources, std::string_view chemin, bool gzip = false);

}  // namespace talven::lan
