/*
 * Finds a page path in the sorted table of compressed entries by binary search, decodes the
 * matching Brotli stream into a new string and labels it with a MIME type chosen from the path's
 * ending. Nothing is cached: a repeated request decodes again and gets its own copy.
 */
#include "assets/assets.h"

#include "assets/table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace talven::assets {
namespace {

std::string typeMime(std::string_view chemin) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".pdf", "application/pdf"},
  }};
  for (const auto& [extension, mime] : kTypes) {
    // The strict > keeps the subtraction from wrapping on short paths. The dot is part of the
    // comparison, so "/app.mjs" does not match ".js": its last three characters are "mjs". Case
    // counts too.
    if (chemin.size() > extension.size() && chemin.substr(chemin.size() - extension.size()) == extension) {
      return std::string(mime);
    }
  }
  return "application/octet-stream";
}

}  // namespace

std::optional<Asset> resoudre(std::string_view chemin) {
  const auto* debut = detail::kEntrees;
  const auto* fin = detail::kEntrees + detail::kNombreEntrees;
  // The search yields the first key not less than chemin, possibly a different one, hence the
  // equality test below.
  const auto* entree = std::lower_bound(
      debut, fin, chemin, [](const detail::EntreeCompressee& e, std::string_view cle) { return e.cle < cle; });
  if (entree == fin || entree->cle != chemin) return std::nullopt;

  Asset asset{std::string(entree->tailleBrute, '\0'), typeMime(chemin)};
  // Buffer capacity on input, decoded length on output.
  std::size_t taille = asset.octets.size();
  auto code = BrotliDecoderDecompress(static_cast<std::size_t>(entree->fin - entree->debut), entree->debut, &taille,
                                      reinterpret_cast<std::uint8_t*>(asset.octets.data()));
  // A blob that does not decode to its recorded size is a broken build, not a missing file.
  if (code != BROTLI_DECODER_RESULT_SUCCESS || taille != entree->tailleBrute) return std::nullopt;
  return asset;
}

}  // namespace talven::assets
