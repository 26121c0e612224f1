// Base64 as the page sends file contents: standard alphabet, padding optional.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talven::files {

inline constexpr const char* kErreurBase64 = "Caractère base64 invalide";

// Reads characters until the text ends or the first "=" (everything after it is
// ignored); a last lone character that cannot complete a byte is dropped. Any
// character outside A–Z a–z 0–9 + / before that point, white space and line
// breaks included, makes the whole text invalid (nothing returned).
std::optional<std::string> decoderBase64(std::string_view texte);

}  // namespace talven::files
