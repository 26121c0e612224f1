// Layout of the generated asset table (the generated source lives in the build tree).
#pragma once

#include <cstddef>
#include <string_view>

namespace talven::assets::detail {

struct EntreeCompressee {
  std::string_view cle;
  const unsigned char* debut;  // Brotli stream
  const unsigned char* fin;
  std::size_t tailleBrute;
};

// Sorted by key in byte order.
extern const EntreeCompressee kEntrees[];
extern const std::size_t kNombreEntrees;

}  // namespace talven::assets::detail
