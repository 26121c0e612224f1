/*
 * Turns text into raw deflate segments, frames them as gzip, and reads the request headers that
 * decide what may be sent back. deflaterSegment yields compressed bytes, CRC and original size
 * together, and enchainer joins two such results without reading the text again. A full answer is
 * the gzip header, the segments in text order, then finGzip given the combined CRC and total size;
 * gzip does this for a single segment. The header readers keep no state.
 */
#include "lan/compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace talven::lan {
namespace {

bool estBlanc(char c) { return c == ' ' || c == '\t'; }

std::string_view rognerBlancs(std::string_view s) {
  while (!s.empty() && estBlanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && estBlanc(s.back())) s.remove_suffix(1);
  return s;
}

// Only a is folded, and only its ASCII letters, so b must already be in lower case: "GZIP" matches
// "gzip", but "gzip" does not match "GZIP".
bool egalSansCasse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// A weight as the grammar allows it: "0" or "1", then at most three decimals ("1" only
// with zeros). Anything else is not a weight, and counts as zero.
bool poidsNonNul(std::string_view q) {
  if (q.empty() || (q[0] != '0' && q[0] != '1')) return false;
  bool nonNul = q[0] == '1';
  if (q.size() == 1) return nonNul;
  // Five characters is the longest form, as in "0.125". "0.000" stays zero, "0.001" is non-zero,
  // and the loop below refuses "1.001".
  if (q[1] != '.' || q.size() > 5) return false;
  for (char c : q.substr(2)) {
    if (c < '0' || c > '9') return false;
    if (q[0] == '1' && c != '0') return false;
    if (c != '0') nonNul = true;
  }
  return nonNul;
}

// Least significant byte first, as the gzip trailer requires: 0x11223344 is written 44 33 22 11.
void ecrireLe32(std::string& sortie, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) sortie.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

SegmentDeflate deflaterSegment(std::string_view texte, int niveau) {
  z_stream flux{};
  // Negative window bits: raw deflate, the gzip framing is added around the segments.
  if (deflateInit2(&flux, niveau, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  SegmentDeflate segment;
  segment.taille = texte.size();
  segment.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(texte.data()), texte.size()));
  // The bound is a first estimate and the 16 bytes leave room for the flush marker; the inner loop
  // doubles the buffer if that is still too small.
  segment.octets.resize(deflateBound(&flux, static_cast<uLong>(texte.size())) + 16);
  flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texte.data()));
  std::size_t sortie = 0;
  std::size_t restant = texte.size();
  int etat = Z_OK;
  do {
    // avail_in is 32 bits: large texts go in slices.
    auto tranche = static_cast<uInt>(std::min<std::size_t>(restant, 1u << 30));
    flux.avail_in = tranche;
    restant -= tranche;
    do {
      if (sortie == segment.octets.size()) segment.octets.resize(segment.octets.size() * 2);
      flux.next_out = reinterpret_cast<Bytef*>(segment.octets.data() + sortie);
      flux.avail_out = static_cast<uInt>(std::min<std::size_t>(segment.octets.size() - sortie, 1u << 30));
      auto avant = flux.avail_out;
      // Only the last slice asks for the flush that ends the segment on a byte boundary. A call
      // that leaves avail_out at zero may have more to write, so it is repeated with fresh room.
      etat = deflate(&flux, restant ? Z_NO_FLUSH : Z_SYNC_FLUSH);
      sortie += avant - flux.avail_out;
    } while (etat == Z_OK && flux.avail_out == 0);
  } while (restant && etat == Z_OK);
  deflateEnd(&flux);
  // An extra call made after the output was filled exactly can find nothing left to write, which
  // zlib reports as Z_BUF_ERROR.
  if (etat != Z_OK && etat != Z_BUF_ERROR) throw std::runtime_error("deflate");
  segment.octets.resize(sortie);
  return segment;
}

std::uint32_t enchainerCrc(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t tailleB) {
  // z_off_t is 32 bits on Windows, where zlib declares no 64-bit variant; no
  // piece of an answer comes near 2 GiB, and one that did must not wrap.
  if (tailleB > static_cast<std::uint64_t>(std::numeric_limits<z_off_t>::max())) throw std::length_error("crc32");
  return static_cast<std::uint32_t>(crc32_combine(crcA, crcB, static_cast<z_off_t>(tailleB)));
}

void enchainer(SegmentDeflate& cumul, const SegmentDeflate& suite) {
  cumul.octets += suite.octets;
  // Combining needs the second part's size before compression; the length of its octets would give
  // a wrong CRC.
  cumul.crc = enchainerCrc(cumul.crc, suite.crc, suite.taille);
  cumul.taille += suite.taille;
}

std::string_view enteteGzip() {
  // Magic, deflate, no flags, no time, no extra flags, OS "Unix".
  static constexpr char kEntete[] = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\x03'};
  return {kEntete, sizeof kEntete};
}

std::string finGzip(std::uint32_t crc, std::uint64_t taille) {
  // A final fixed-Huffman block holding only its end code.
  std::string fin = {'\x03', '\0'};
  ecrireLe32(fin, crc);
  ecrireLe32(fin, static_cast<std::uint32_t>(taille & 0xFFFFFFFFu));
  return fin;
}

std::string gzip(std::string_view texte, int niveau) {
  auto segment = deflaterSegment(texte, niveau);
  std::string sortie(enteteGzip());
  sortie += segment.octets;
  sortie += finGzip(segment.crc, segment.taille);
  return sortie;
}

// Each comma-separated element gives a coding and its weight, 1 when no q is present. "gzip;q=0,
// *" is refused because the named coding decides before the star, "br, *;q=0.5" is accepted
// through the star, and an empty value is refused.
bool accepteGzip(std::string_view valeur) {
  bool gzipNomme = false, gzipAccepte = true, etoileNommee = false, etoileAcceptee = true;
  while (!valeur.empty()) {
    auto virgule = valeur.find(',');
    auto element = rognerBlancs(valeur.substr(0, virgule));
    valeur.remove_prefix(virgule == std::string_view::npos ? valeur.size() : virgule + 1);
    if (element.empty()) continue;
    auto pointVirgule = element.find(';');
    auto codage = rognerBlancs(element.substr(0, pointVirgule));
    bool accepte = true;
    while (pointVirgule != std::string_view::npos) {
      element.remove_prefix(pointVirgule + 1);
      pointVirgule = element.find(';');
      auto parametre = element.substr(0, pointVirgule);
      auto egal = parametre.find('=');
      // pointVirgule already marks the next parameter, so skipping this one still advances.
      if (egal == std::string_view::npos) continue;
      if (egalSansCasse(rognerBlancs(parametre.substr(0, egal)), "q"))
        accepte = poidsNonNul(rognerBlancs(parametre.substr(egal + 1)));
    }
    // The same coding named twice: a zero weight anywhere wins.
    if (egalSansCasse(codage, "gzip") || egalSansCasse(codage, "x-gzip")) {
      gzipNomme = true;
      gzipAccepte = gzipAccepte && accepte;
    } else if (codage == "*") {
      etoileNommee = true;
      etoileAcceptee = etoileAcceptee && accepte;
    }
  }
  if (gzipNomme) return gzipAccepte;
  return etoileNommee && etoileAcceptee;
}

bool correspondValidateur(std::string_view valeur, std::string_view validateur) {
  auto opaque = [](std::string_view v) { return v.starts_with("W/") ? v.substr(2) : v; };
  // Without a current validator nothing matches, not even "*".
  if (validateur.empty()) return false;
  auto attendu = opaque(validateur);
  while (!valeur.empty()) {
    auto virgule = valeur.find(',');
    auto element = rognerBlancs(valeur.substr(0, virgule));
    valeur.remove_prefix(virgule == std::string_view::npos ? valeur.size() : virgule + 1);
    if (element == "*") return true;
    if (!element.empty() && opaque(element) == attendu) return true;
  }
  return false;
}

}  // namespace talven::lan
