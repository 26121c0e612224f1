#include "files/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Cas {
  std::string texte;
  std::optional<std::string> attendu;  // nothing: "Caractère base64 invalide"
};

TEST(DecoderBase64, AlphabetStandardPaddingEtRefus) {
  const Cas cas[] = {
      // padding
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"QUI", "AB"},
      {"QQ", "A"},
      {"", ""},
      // whatever follows the first "=" is ignored, junk included
      {"QQ==junk!!", "A"},
      {"QUJD=QUJD", "ABC"},
      {"=", ""},
      // a last lone character cannot complete a byte
      {"QUJDR", "ABC"},
      // full alphabet, "+" and "/"
      {"+/+/", std::string("\xfb\xff\xbf", 3)},
      {"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
      // refused: white space, line breaks, URL-safe alphabet, other bytes
      {"QU JD", std::nullopt},
      {"QUJD\n", std::nullopt},
      {"QU\r\nJD", std::nullopt},
      {"QUJD\t", std::nullopt},
      {"-_-_", std::nullopt},
      {"QUJD\xc3\xa9", std::nullopt},
      {std::string("QU\0JD", 5), std::nullopt},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(talven::files::decoderBase64(c.texte), c.attendu) << "texte : « " << c.texte << " »";
  }
}

TEST(DecoderBase64, RestitueChaqueOctet) {
  std::string octets;
  for (int i = 0; i < 256; ++i) octets.push_back(static_cast<char>(i));
  const char* encode =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9Q"
      "UVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6Ch"
      "oqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy"
      "8/T19vf4+fr7/P3+/w==";
  EXPECT_EQ(talven::files::decoderBase64(encode), octets);
}

}  // namespace
