// Texts and numbers: GB18030 conversion through glibc iconv, and the number/text helpers.
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {
namespace {

// U+FFFD in both encodings: what an undecodable byte turns into.
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";
constexpr char kReplacementGb18030[] = "\x84\x31\xA4\x37";

// One conversion descriptor per thread and direction; iconv descriptors keep shift state and are not
// safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; every byte that cannot be converted (and an incomplete sequence at the
  // end) is replaced by `replacement`, one replacement per skipped byte, and conversion goes on after it.
  template <typename Out>
  void Convert(const char* in, size_t inLeft, std::string_view replacement, Out& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    char buffer[4096];
    char* inPtr = const_cast<char*>(in);
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.insert(out.end(), buffer, outPtr);
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ (invalid sequence) or EINVAL (incomplete sequence at the end): skip one byte.
      out.insert(out.end(), replacement.begin(), replacement.end());
      ++inPtr;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);  // flush any pending state
    out.insert(out.end(), buffer, outPtr);
  }

 private:
  iconv_t cd_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Bytes ToBytes(std::string_view text) {
  thread_local Converter toGb18030("GB18030", "UTF-8");
  Bytes out;
  out.reserve(text.size());
  toGb18030.Convert(text.data(), text.size(), kReplacementGb18030, out);
  return out;
}

std::string ToText(const Bytes& bytes) {
  thread_local Converter toUtf8("UTF-8", "GB18030");
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  toUtf8.Convert(reinterpret_cast<const char*>(bytes.data()), bytes.size(), kReplacementUtf8, out);
  return out;
}

std::string ToText(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  if (number == 0) return "0";  // also -0
  // Plain digits, the shortest that read back as the same double: whole numbers get no fraction and no
  // exponent however large; a fraction that would need more than 24 characters in plain digits
  // (1e-300) is written with an exponent instead.
  char buffer[400];
  auto fixed = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  if (fixed.ec == std::errc() && (number == std::trunc(number) || fixed.ptr - buffer <= 24))
    return std::string(buffer, fixed.ptr);
  auto general = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general);
  return std::string(buffer, general.ptr);
}

double ToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  size_t start = i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  double value = 0;
  auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  else if (result.ec != std::errc()) return 0;
  return negative ? -value : value;
}

std::string TrimSpaces(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace platform
