// Test helper: inflates a gzip member (or several laid end to end), as a browser would.
#pragma once

#include <zlib.h>

#include <optional>
#include <string>
#include <string_view>

namespace talven::lan::test {

// Nothing when the bytes are not one complete, well-formed gzip member (CRC and size checked).
inline std::optional<std::string> inflerGzip(std::string_view octets) {
  z_stream flux{};
  if (inflateInit2(&flux, 15 + 16) != Z_OK) return std::nullopt;
  flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
  flux.avail_in = static_cast<uInt>(octets.size());
  std::string sortie;
  char tampon[65536];
  int etat = Z_OK;
  while (etat == Z_OK) {
    flux.next_out = reinterpret_cast<Bytef*>(tampon);
    flux.avail_out = sizeof tampon;
    etat = inflate(&flux, Z_NO_FLUSH);
    sortie.append(tampon, sizeof tampon - flux.avail_out);
    if (etat == Z_BUF_ERROR && flux.avail_in == 0) break;
  }
  bool complet = etat == Z_STREAM_END && flux.avail_in == 0;
  inflateEnd(&flux);
  if (!complet) return std::nullopt;
  return sortie;
}

}  // namespace talven::lan::test
