// Text as the format stores it: UCS-2 little-endian (characters beyond the BMP as surrogate pairs),
// optionally in the "Unicode compression" form: the marker FF FE, then runs of one-byte characters
// (high byte 0) and two-byte characters, each switch of mode signalled by a 00 byte. The engine hands
// out and takes in UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Appends the UTF-8 form of one code point.
void AppendUtf8(char32_t c, std::string& out);

// UTF-16LE bytes (odd trailing byte ignored) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(const std::uint8_t* p, std::size_t n);
// A stored text value (compressed or not) to UTF-8.
std::string DecodeJetText(const std::uint8_t* p, std::size_t n);

// Decodes a stored text value handed over in pieces (the rows of a long-value chain) straight into a
// string, in one pass: no piece is copied or expanded first. A piece may end anywhere, even inside a
// character. Decoding every piece in order gives what DecodeJetText gives for the whole value.
class JetTextDecoder {
 public:
  // `total`: the stored size of the whole value (to size the output once); the UTF-8 is appended to *out.
  // `plain_utf16`: the bytes are UTF-16LE as they are, never the compressed form.
  JetTextDecoder(std::string* out, std::size_t total, bool plain_utf16 = false);
  void Feed(const std::uint8_t* p, std::size_t n);
  // Ends the value (a surrogate left unpaired becomes U+FFFD) and gives *out its final size.
  void Finish();

 private:
  enum class Mode : std::uint8_t { kStart, kPlain, kOneByte, kTwoByte };
  void Reserve(std::size_t stored);
  char* Unit(std::uint32_t u, char* w);
  char* Units(const std::uint8_t* p, std::size_t units, char* w);

  std::string* out_;
  std::size_t used_;
  std::size_t total_;
  std::size_t fed_ = 0;
  Mode mode_ = Mode::kStart;
  bool has_carry_ = false;  // the first byte of a two-byte character whose second byte is to come
  std::uint8_t carry_ = 0;
  std::uint32_t high_ = 0;  // a high surrogate waiting for its low half
};
// The uncompressed UTF-16LE bytes of a stored text value.
std::vector<std::uint8_t> ExpandJetText(const std::uint8_t* p, std::size_t n);
// UTF-8 to UTF-16 code units; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
// UTF-16 code units to stored bytes: compressed when `compress` is set, no character has a zero low
// byte (it would read as a mode switch) and the result is shorter than plain UCS-2; else plain UCS-2.
std::vector<std::uint8_t> EncodeJetText(const std::u16string& s, bool compress);

}  // namespace jet
