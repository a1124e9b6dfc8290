/*
 * Checks the text helpers. Text converts from UTF-8 to GB18030 bytes and back against a fixed
 * table, round-trips without loss over all Unicode planes, and turns invalid input into U+FFFD.
 * Numbers are formatted and parsed as decimals, and spaces are trimmed.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Bytes;

namespace {

// Reads the digits two at a time, so "6162" gives {0x61, 0x62}. A trailing odd digit is dropped,
// and an empty string gives no bytes.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Expected bytes taken from `iconv -f UTF-8 -t GB18030` at test-writing time.
struct EncodingCase {
  const char* utf8;
  const char* gb18030Hex;
};
const EncodingCase kEncodingCases[] = {
    {"", ""},
    {"abc 123", "61626320313233"},
    {"密码", "c3dcc2eb"},              // GBK two-byte characters
    {"岚笺日记本", "e1b0bce3c8d5bcc7b1be"},
    {"€", "a2e3"},                     // GB18030 differs from CP936's 0x80 here
    {"é", "a8a6"},
    {"𠀀", "95328236"},                // beyond the BMP (CJK Extension B)
    {"😀", "9439fc36"},                // emoji
    {"ḿ", "a8bc"},
    {"\r\n=[]", "0d0a3d5b5d"},
};

}  // namespace

TEST(Text, ToBytesGivesGb18030AndToTextInvertsIt) {
  for (const auto& c : kEncodingCases) {
    SCOPED_TRACE(c.utf8);
    // Each case is checked in both directions, so every row must convert both ways exactly.
    EXPECT_EQ(platform::ToBytes(c.utf8), Hex(c.gb18030Hex));
    EXPECT_EQ(platform::ToText(Hex(c.gb18030Hex)), c.utf8);
  }
}

TEST(Text, RoundTripIsLosslessAcrossAllPlanes) {
  // One character from every 4096 code points of Unicode (surrogates excluded), in one text.
  std::string text;
  // The step, 0x1000 - 7 = 4089, is just under 4096, so every 4096-wide block gets at least one
  // code point. The offset within the block shifts by 7 each time: 1, 4090, 8179 and so on.
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += 0x1000 - 7) {
    // Surrogates have no valid UTF-8 form of their own, so they are skipped.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // Encodes cp as UTF-8 by hand, using one to four bytes chosen by the limits 0x80, 0x800 and
    // 0x10000.
    if (cp < 0x80) text += static_cast<char>(cp);
    else if (cp < 0x800) text += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000)
      text += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
               static_cast<char>(0x80 | (cp & 0x3F))};
    else
      text += {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
               static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  text += "日记😀𠀀\U0010FFFD";
  EXPECT_EQ(platform::ToText(platform::ToBytes(text)), text);
}

TEST(Text, InvalidInputBecomesReplacementCharacterWithoutLosingTheRest) {
  struct Case {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{0x61, 0xFF, 0x62}, "a\uFFFDb"},        // 0xFF is never a GB18030 byte
      {{0x61, 0xC3}, "a\uFFFD"},               // lead byte cut off at the end
      {{0x81, 0x30, 0x61}, "\uFFFD0a"},        // broken four-byte sequence
  };
  // Each invalid unit becomes one U+FFFD and decoding resumes at the next byte, so the characters
  // that follow survive.
  for (const auto& c : cases) EXPECT_EQ(platform::ToText(c.bytes), c.text);
  // Invalid UTF-8 in a text is written as the GB18030 form of U+FFFD.
  EXPECT_EQ(platform::ToBytes("a\xFF" "b"), Hex("618431a43762"));
}

TEST(Text, NumbersAsText) {
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {0, "0"},          {-0.0, "0"},       {12, "12"},         {-3, "-3"},
      {33023, "33023"},  {2012, "2012"},    {12.5, "12.5"},     {-0.25, "-0.25"},
      {0.1, "0.1"},      {1e20, "100000000000000000000"},       {2147483647, "2147483647"},
      {1.0 / 3, "0.3333333333333333"},      {1e-300, "1e-300"},
  };
  // Negative zero prints as "0" and large whole numbers are written out in full. Tiny values use
  // exponent form, and 1/3 shows 16 significant digits.
  for (const auto& c : cases) EXPECT_EQ(platform::ToText(c.number), c.text) << c.number;
}

TEST(Text, ToNumberReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double number;
  } cases[] = {
      {"2012-2-5", 2012}, {"abc", 0},     {" 12.5x", 12.5},  {"", 0},          {"33023", 33023},
      {"-7", -7},         {"+7", 7},      {"\t-0.5", -0.5},  {".5", 0.5},      {"5.", 5},
      {"-", 0},           {".", 0},       {"- 3", 0},        {"1e3", 1},       {"0x10", 0},
      {"12 34", 12},      {"007", 7},     {"33023.5", 33023.5},                {"缩放", 0},
  };
  // Only leading whitespace, an adjacent sign, digits and one point are read. So "1e3" gives 1,
  // "0x10" gives 0, "- 3" gives 0, and text with no leading number gives 0.
  for (const auto& c : cases) EXPECT_EQ(platform::ToNumber(c.text), c.number) << '"' << c.text << '"';
  // Four hundred nines overflow a double and read as infinity.
  EXPECT_TRUE(std::isinf(platform::ToNumber(std::string(400, '9'))));
}

TEST(Text, TrimSpaces) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"   ", ""}, {" a ", "a"}, {"\ta b\t ", "a b"}, {"缩放 ", "缩放"}, {"\na\n", "\na\n"},
  };
  // Only spaces and tabs are trimmed from both ends; newlines stay, as "\na\n" shows.
  for (const auto& c : cases) EXPECT_EQ(platform::TrimSpaces(c.in), c.out);
}
