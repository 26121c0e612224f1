// Names that come from outside (the page, a snapshot) and become file or folder names.
#pragma once

#include <string>
#include <string_view>

namespace talven::files {

// Keeps ASCII letters, digits, blank, "_", "-" and "."; every other character
// (a whole UTF-8 sequence counts as one) becomes "_". Then trims blanks,
// strips leading and trailing dots, and falls back to `defaut` when the result
// is empty or still holds "..". The result never contains a path separator.
std::string assainirNom(std::string_view nom, std::string_view defaut);

}  // namespace talven::files
