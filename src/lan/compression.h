// gzip for answers, built so that a large body is compressed once and then sent as is:
// raw deflate segments that each end on a byte boundary (sync flush, never final) can be
// laid end to end, so a per-request head is compressed alone and put in front of the
// cached rest; the CRC of the whole is combined from the parts' CRCs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace talven::lan {

// Parts of the text that vary from request to request are small; the cached parts are
// large and compressed once, harder.
inline constexpr int kNiveauTete = 6;
inline constexpr int kNiveauCache = 9;

struct SegmentDeflate {
  std::string octets;  // raw deflate, sync-flushed, no final block
  std::uint32_t crc = 0;
  std::uint64_t taille = 0;  // bytes before compression
};

SegmentDeflate deflaterSegment(std::string_view texte, int niveau);

// CRC and size of two segments laid end to end.
void enchainer(SegmentDeflate& cumul, const SegmentDeflate& suite);
std::uint32_t enchainerCrc(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t tailleB);

// The fixed gzip member header, and the trailer that closes a run of segments: an empty
// final block, then the CRC-32 and the size modulo 2^32 of everything before compression.
std::string_view enteteGzip();
std::string finGzip(std::uint32_t crc, std::uint64_t taille);

// A whole gzip member of one text.
std::string gzip(std::string_view texte, int niveau = kNiveauCache);

// `Accept-Encoding` (every such header of the request, joined by commas): whether gzip
// may be sent. "gzip" or "x-gzip" with a non-zero weight accepts it; a zero weight
// refuses it whatever "*" says; "*" with a non-zero weight accepts it when gzip is not
// named. A malformed weight counts as zero.
bool accepteGzip(std::string_view acceptEncoding);

// `If-None-Match` against the current validator, by the weak comparison GET uses: the
// opaque parts must be equal, "W/" ignored on either side; "*" matches any.
bool correspondValidateur(std::string_view siAucunCorrespond, std::string_view validateur);

}  // namespace talven::lan
