// Nesting bound for JSON that comes from outside: the DOM's writer recurses per level,
// so a body of a few MiB of "[" would otherwise exhaust a thread's stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talven::lan {

inline constexpr std::size_t kProfondeurJsonMax = 256;

// A French error when `texte` nests arrays/objects deeper than the bound.
std::optional<std::string> verifierProfondeur(std::string_view texte, std::size_t maximum = kProfondeurJsonMax);

}  // namespace talven::lan
