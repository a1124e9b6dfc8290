#include "jet/ucs2.h"

#include <cstring>

namespace jet {
namespace {

inline std::uint32_t Le(const std::uint8_t* p, std::size_t i) { return p[2 * i] | (p[2 * i + 1] << 8); }

[[maybe_unused]] void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsCompressed(const std::uint8_t* p, std::size_t n) { return n >= 2 && p[0] == 0xFF && p[1] == 0xFE; }

}  // namespace

std::string Utf16LeToUtf8(const std::uint8_t* p, std::size_t n) {
  std::size_t units = n / 2;
  std::string out(units * 3, '\0');  // no unit needs more than three bytes (a pair needs four for two)
  char* w = out.data();
  std::size_t i = 0;
  while (i < units) {
    // Runs of ASCII four units at a time.
    if (i + 4 <= units) {
      std::uint64_t four;
      std::memcpy(&four, p + 2 * i, 8);
      if ((four & 0xFF80FF80FF80FF80ull) == 0) {
        w[0] = static_cast<char>(p[2 * i]);
        w[1] = static_cast<char>(p[2 * i + 2]);
        w[2] = static_cast<char>(p[2 * i + 4]);
        w[3] = static_cast<char>(p[2 * i + 6]);
        w += 4;
        i += 4;
        continue;
      }
    }
    std::uint32_t u = Le(p, i);
    ++i;
    if (u < 0x80) {
      *w++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {  // most CJK text
      *w++ = static_cast<char>(0xE0 | (u >> 12));
      *w++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (u & 0x3F));
      continue;
    }
    if (u < 0x800) {
      *w++ = static_cast<char>(0xC0 | (u >> 6));
      *w++ = static_cast<char>(0x80 | (u & 0x3F));
      continue;
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (u <= 0xDBFF && i < units) {
        std::uint32_t lo = Le(p, i);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          std::uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          *w++ = static_cast<char>(0xF0 | (cp >> 18));
          *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
          *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          *w++ = static_cast<char>(0x80 | (cp & 0x3F));
          ++i;
          continue;
        }
      }
      u = 0xFFFD;
    }
    *w++ = static_cast<char>(0xE0 | (u >> 12));
    *w++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::vector<std::uint8_t> ExpandJetText(const std::uint8_t* p, std::size_t n) {
  if (!IsCompressed(p, n)) return std::vector<std::uint8_t>(p, p + (n & ~static_cast<std::size_t>(1)));
  std::vector<std::uint8_t> out;
  out.reserve((n - 2) * 2);
  bool compressed = true;
  std::size_t i = 2;
  while (i < n) {
    if (p[i] == 0) {
      compressed = !compressed;
      ++i;
    } else if (compressed) {
      out.push_back(p[i++]);
      out.push_back(0);
    } else if (n - i >= 2) {
      out.push_back(p[i]);
      out.push_back(p[i + 1]);
      i += 2;
    } else {
      break;
    }
  }
  return out;
}

std::string DecodeJetText(const std::uint8_t* p, std::size_t n) {
  if (!IsCompressed(p, n)) return Utf16LeToUtf8(p, n);
  std::vector<std::uint8_t> u = ExpandJetText(p, n);
  return Utf16LeToUtf8(u.data(), u.size());
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    std::uint32_t c = b[i];
    std::uint32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size() && (b[i + 1] & 0xC0) == 0x80) {
      cp = ((c & 0x1F) << 6) | (b[i + 1] & 0x3F);
      len = 2;
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size() && (b[i + 1] & 0xC0) == 0x80 && (b[i + 2] & 0xC0) == 0x80) {
      cp = ((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F);
      len = 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size() && (b[i + 1] & 0xC0) == 0x80 && (b[i + 2] & 0xC0) == 0x80 &&
               (b[i + 3] & 0xC0) == 0x80) {
      cp = ((c & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) | (b[i + 3] & 0x3F);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::vector<std::uint8_t> EncodeJetText(const std::u16string& s, bool compress) {
  std::vector<std::uint8_t> plain;
  plain.reserve(s.size() * 2);
  for (char16_t c : s) {
    plain.push_back(static_cast<std::uint8_t>(c & 0xFF));
    plain.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  if (!compress || s.empty()) return plain;
  // A character whose low byte is 0 cannot be written in either mode without being read as a switch.
  for (char16_t c : s) {
    if ((c & 0xFF) == 0) return plain;
  }
  std::vector<std::uint8_t> out{0xFF, 0xFE};
  bool one_byte = true;
  for (char16_t c : s) {
    bool fits = (c >> 8) == 0;
    if (fits != one_byte) {
      out.push_back(0);
      one_byte = fits;
    }
    if (one_byte) {
      out.push_back(static_cast<std::uint8_t>(c));
    } else {
      out.push_back(static_cast<std::uint8_t>(c & 0xFF));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (out.size() >= plain.size()) return plain;
  }
  return out;
}

}  // namespace jet
