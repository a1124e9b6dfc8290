// Texts and numbers. Texts are UTF-8 in memory; files hold them as GB18030 bytes, which equal the GBK
// bytes of the original program for every GBK character and carry every other Unicode character too.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace platform {

// The GB18030 bytes of a UTF-8 text, no terminator. Lossless for every Unicode character.
Bytes ToBytes(std::string_view text);
// The UTF-8 text of GB18030 bytes (the inverse of ToBytes). Bytes that are no valid GB18030 become U+FFFD.
std::string ToText(const Bytes& bytes);
// A number as text: whole numbers as their decimal digits with no fraction and no exponent ("12", "-3",
// "0" for -0), others with the shortest plain decimal form that reads back as the same double ("12.5");
// a fraction that would need more than 24 characters that way gets an exponent ("1e-300"). Not a number
// gives "NaN", the infinities "Infinity" and "-Infinity".
std::string ToText(double number);
// The decimal number at the start of a text after leading blanks (spaces, tabs): an optional sign,
// digits, an optional point and digits; no exponent, no hexadecimal. "2012-2-5" gives 2012, " 12.5x"
// gives 12.5, ".5" gives 0.5, "abc" gives 0; digits too many for a double give an infinity.
double ToNumber(std::string_view text);
// Exact-match forms for std::string and string literals, so that calls stay unambiguous beside the
// DbValue overloads of database.h.
inline Bytes ToBytes(const std::string& text) { return ToBytes(std::string_view(text)); }
inline Bytes ToBytes(const char* text) { return ToBytes(std::string_view(text)); }
inline double ToNumber(const std::string& text) { return ToNumber(std::string_view(text)); }
inline double ToNumber(const char* text) { return ToNumber(std::string_view(text)); }

// The text without leading and trailing blanks (spaces and tabs).
std::string TrimSpaces(std::string_view text);

}  // namespace platform
