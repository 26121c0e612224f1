/*
 * Turns base64 text into bytes by shifting six-bit values into an accumulator and taking a byte
 * out whenever eight bits wait there.
 */
#include "files/base64.h"

namespace talven::files {
namespace {

int valeurSextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decoderBase64(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3 + 3);
  unsigned accumulateur = 0;
  int bits = 0;
  for (char c : texte) {
    if (c == '=') break;
    int sextet = valeurSextet(c);
    if (sextet < 0) return std::nullopt;
    // At most 12 bits wait here, so the mask drops only bits already output: "TQ" gives 0x4D, then
    // four unused bits.
    accumulateur = ((accumulateur << 6) | static_cast<unsigned>(sextet)) & 0xFFFFFFu;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      octets.push_back(static_cast<char>((accumulateur >> bits) & 0xFFu));
    }
  }
  return octets;
}

}  // namespace talven::files
