#include "jet/ucs2.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace jet {

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
namespace {

bool IsCompressed(const std::uint8_t* p, std::size_t n) { return n >= 2 && p[0] == 0xFF && p[1] == 0xFE; }

inline std::uint32_t Unit16(const std::uint8_t* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }

// Writes the three UTF-8 bytes of a code point from U+0800 to U+FFFF with one four-byte store (the
// output always has room past its end for the fourth).
inline char* Put3(char* w, std::uint32_t u) {
  std::uint32_t v = (0xE0 | (u >> 12)) | ((0x80 | ((u >> 6) & 0x3F)) << 8) | ((0x80 | (u & 0x3F)) << 16);
  std::memcpy(w, &v, 4);
  return w + 3;
}

inline char* Put2(char* w, std::uint32_t u) {
  w[0] = static_cast<char>(0xC0 | (u >> 6));
  w[1] = static_cast<char>(0x80 | (u & 0x3F));
  return w + 2;
}

inline char* Put4(char* w, std::uint32_t cp) {
  w[0] = static_cast<char>(0xF0 | (cp >> 18));
  w[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  w[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  w[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return w + 4;
}

inline bool IsSurrogate(std::uint32_t u) { return u - 0xD800 < 0x800; }
inline bool IsLowSurrogate(std::uint32_t u) { return u - 0xDC00 < 0x400; }

#if defined(__x86_64__) || defined(__i386__)
#define JET_UCS2_SSSE3 1

// Byte shuffles that interleave, for eight units, the first two UTF-8 bytes (two per unit in one
// register) and the third (one per unit in another) into 24 bytes: out[3k + r] for r = 0, 1, 2.
struct ThreeByteMasks {
  alignas(16) std::uint8_t first_pairs[16], first_thirds[16], rest_pairs[16], rest_thirds[16];
  constexpr ThreeByteMasks() : first_pairs(), first_thirds(), rest_pairs(), rest_thirds() {
    for (int j = 0; j < 32; ++j) {
      const int k = j / 3, r = j % 3;
      const std::uint8_t pair = j < 24 && r < 2 ? static_cast<std::uint8_t>(2 * k + r) : 0x80;
      const std::uint8_t third = j < 24 && r == 2 ? static_cast<std::uint8_t>(k) : 0x80;
      (j < 16 ? first_pairs : rest_pairs)[j % 16] = pair;
      (j < 16 ? first_thirds : rest_thirds)[j % 16] = third;
    }
  }
};
constexpr ThreeByteMasks kThreeByteMasks;

// Eight units at a time while all eight are three-byte characters (U+0800 to U+FFFF, no surrogate):
// most of CJK text. Returns where it stopped; *w moves on by 24 bytes per block.
__attribute__((target("ssse3"))) const std::uint8_t* ThreeByteBlocks(const std::uint8_t* p, const std::uint8_t* end,
                                                                     char** w) {
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));  // unsigned compares via signed ones
  const __m128i below_800 = _mm_set1_epi16(static_cast<short>(0x07FF ^ 0x8000));
  const __m128i d800 = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i lead = _mm_set1_epi16(0xE0);
  const __m128i cont = _mm_set1_epi16(0x80);
  const auto mask = [](const std::uint8_t* m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); };
  const __m128i first_pairs = mask(kThreeByteMasks.first_pairs), first_thirds = mask(kThreeByteMasks.first_thirds);
  const __m128i rest_pairs = mask(kThreeByteMasks.rest_pairs), rest_thirds = mask(kThreeByteMasks.rest_thirds);
  char* out = *w;
  while (end - p >= 16) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i from_800 = _mm_cmpgt_epi16(_mm_xor_si128(u, flip), below_800);
    const __m128i not_surrogate = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(u, d800), flip), below_800);
    if (_mm_movemask_epi8(_mm_and_si128(from_800, not_surrogate)) != 0xFFFF) break;
    const __m128i b0 = _mm_or_si128(_mm_srli_epi16(u, 12), lead);
    const __m128i b1 = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(u, 6), low6), cont);
    const __m128i b2 = _mm_or_si128(_mm_and_si128(u, low6), cont);
    const __m128i pairs = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
    const __m128i thirds = _mm_packus_epi16(b2, b2);
    const __m128i first = _mm_or_si128(_mm_shuffle_epi8(pairs, first_pairs), _mm_shuffle_epi8(thirds, first_thirds));
    const __m128i rest = _mm_or_si128(_mm_shuffle_epi8(pairs, rest_pairs), _mm_shuffle_epi8(thirds, rest_thirds));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), rest);
    out += 24;
    p += 16;
  }
  *w = out;
  return p;
}

const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
#endif

// Eight bytes, each from 1 to 0x7F (plain ASCII, no mode switch).
inline bool EightAsciiBytes(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  return ((x | ((x - kOnes) & ~x)) & kHighs) == 0;
}

}  // namespace

std::string Utf16LeToUtf8(const std::uint8_t* p, std::size_t n) {
  std::string out;
  JetTextDecoder d(&out, n, /*plain_utf16=*/true);
  d.Feed(p, n);
  d.Finish();
  return out;
}

JetTextDecoder::JetTextDecoder(std::string* out, std::size_t total, bool plain_utf16)
    : out_(out), used_(out->size()), total_(total), mode_(plain_utf16 ? Mode::kPlain : Mode::kStart) {}

void JetTextDecoder::Reserve(std::size_t stored) {
  // A stored byte never gives more than two bytes of UTF-8 (one-byte characters from 0x80 up), two
  // stored bytes never more than three (a surrogate left unpaired). Sized once for the whole value;
  // the slack covers what a character split between pieces adds and the four-byte stores.
  std::size_t need = used_ + (mode_ == Mode::kPlain ? stored / 2 * 3 : stored * 2) + 16;
  if (out_->size() < need) out_->resize(std::max(need, out_->size() + out_->size() / 2));
}

// One UTF-16 unit, with the surrogate waiting from before.
char* JetTextDecoder::Unit(std::uint32_t u, char* w) {
  if (high_ != 0) {
    if (IsLowSurrogate(u)) {
      w = Put4(w, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
      high_ = 0;
      return w;
    }
    w = Put3(w, 0xFFFD);
    high_ = 0;
  }
  if (u < 0x80) {
    *w++ = static_cast<char>(u);
  } else if (u < 0x800) {
    w = Put2(w, u);
  } else if (!IsSurrogate(u)) {
    w = Put3(w, u);
  } else if (u < 0xDC00) {
    high_ = u;
  } else {
    w = Put3(w, 0xFFFD);
  }
  return w;
}

// A run of UTF-16LE units.
char* JetTextDecoder::Units(const std::uint8_t* p, std::size_t units, char* w) {
  const std::uint8_t* end = p + 2 * units;
  // A surrogate waiting from before (and one that follows it unpaired) goes the slow way.
  while (high_ != 0 && p < end) {
    w = Unit(Unit16(p), w);
    p += 2;
  }
  while (p < end) {
    // Runs of ASCII (tags, Latin text) eight units at a time.
    while (end - p >= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 8, 8);
      if (((a | b) & 0xFF80FF80FF80FF80ull) != 0) break;
      // The low bytes of the eight units.
      std::uint64_t lo_a = a & 0x00FF00FF00FF00FFull, lo_b = b & 0x00FF00FF00FF00FFull;
      lo_a = (lo_a | (lo_a >> 8)) & 0x0000FFFF0000FFFFull;
      lo_b = (lo_b | (lo_b >> 8)) & 0x0000FFFF0000FFFFull;
      lo_a = (lo_a | (lo_a >> 16)) & 0xFFFFFFFFull;
      lo_b = (lo_b | (lo_b >> 16)) & 0xFFFFFFFFull;
      std::uint64_t eight = lo_a | (lo_b << 32);
      std::memcpy(w, &eight, 8);
      w += 8;
      p += 16;
    }
    if (p >= end) break;
    std::uint32_t u = Unit16(p);
    p += 2;
    if (u < 0x80) {
      *w++ = static_cast<char>(u);
    } else if (u >= 0x800 && !IsSurrogate(u)) {
      // Runs of CJK text.
      w = Put3(w, u);
#ifdef JET_UCS2_SSSE3
      // Whole blocks first; fewer than eight such units are left in the run then.
      if (kHaveSsse3 && end - p >= 16) p = ThreeByteBlocks(p, end, &w);
#endif
      while (p < end) {
        u = Unit16(p);
        if (u < 0x800 || IsSurrogate(u)) break;
        w = Put3(w, u);
        p += 2;
      }
    } else if (u < 0x800) {
      w = Put2(w, u);
    } else if (u < 0xDC00 && p < end && IsLowSurrogate(Unit16(p))) {
      w = Put4(w, 0x10000 + ((u - 0xD800) << 10) + (Unit16(p) - 0xDC00));
      p += 2;
    } else if (u < 0xDC00 && p == end) {
      high_ = u;  // its low half may start the next piece
    } else {
      w = Put3(w, 0xFFFD);
    }
  }
  return w;
}

void JetTextDecoder::Feed(const std::uint8_t* p, std::size_t n) {
  if (n == 0) return;
  std::size_t remaining = total_ > fed_ ? total_ - fed_ : 0;
  fed_ += n;
  if (mode_ == Mode::kStart) {
    // The first two bytes tell the compressed form (FF FE) from plain UCS-2.
    if (!has_carry_ && n == 1) {
      carry_ = p[0];
      has_carry_ = true;
      return;
    }
    std::uint8_t b0 = has_carry_ ? carry_ : p[0];
    std::uint8_t b1 = has_carry_ ? p[0] : p[1];
    if (b0 == 0xFF && b1 == 0xFE) {
      std::size_t skip = has_carry_ ? 1 : 2;
      p += skip;
      n -= skip;
      has_carry_ = false;
      mode_ = Mode::kOneByte;
    } else {
      mode_ = Mode::kPlain;
    }
  }
  Reserve(std::max(n, remaining) + (has_carry_ ? 1 : 0));
  char* w = out_->data() + used_;
  // A two-byte character split between the pieces.
  if (has_carry_ && n > 0 && mode_ != Mode::kOneByte) {
    w = Unit(carry_ | (static_cast<std::uint32_t>(p[0]) << 8), w);
    has_carry_ = false;
    ++p;
    --n;
  }
  if (mode_ == Mode::kPlain) {
    w = Units(p, n / 2, w);
    if (n % 2 != 0) {
      carry_ = p[n - 1];
      has_carry_ = true;
    }
  } else {
    // The compressed form: runs of one-byte characters and of two-byte characters, each switch of
    // mode marked by a 00 byte.
    const std::uint8_t* end = p + n;
    while (p < end) {
      if (*p == 0) {
        mode_ = mode_ == Mode::kOneByte ? Mode::kTwoByte : Mode::kOneByte;
        ++p;
        continue;
      }
      if (mode_ == Mode::kOneByte) {
        if (high_ != 0) {
          w = Put3(w, 0xFFFD);
          high_ = 0;
        }
        while (end - p >= 8) {
          std::uint64_t x;
          std::memcpy(&x, p, 8);
          if (!EightAsciiBytes(x)) break;
          std::memcpy(w, &x, 8);
          w += 8;
          p += 8;
        }
        while (p < end && *p != 0) {
          std::uint32_t c = *p++;
          if (c < 0x80) {
            *w++ = static_cast<char>(c);
          } else {
            w = Put2(w, c);
          }
        }
      } else {
        // Two-byte characters up to the next switch (a character never has a zero low byte).
        const std::uint8_t* q = p;
        while (end - q >= 2 && *q != 0) q += 2;
        w = Units(p, static_cast<std::size_t>(q - p) / 2, w);
        p = q;
        if (end - p == 1 && *p != 0) {
          carry_ = *p;
          has_carry_ = true;
          ++p;
        }
      }
    }
  }
  used_ = static_cast<std::size_t>(w - out_->data());
}

void JetTextDecoder::Finish() {
  if (high_ != 0) {
    Reserve(0);
    used_ = static_cast<std::size_t>(Put3(out_->data() + used_, 0xFFFD) - out_->data());
    high_ = 0;
  }
  // A byte left over (an odd length) is not a character.
  has_carry_ = false;
  out_->resize(used_);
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
  std::string out;
  JetTextDecoder d(&out, n);
  d.Feed(p, n);
  d.Finish();
  return out;
}

namespace {

// Decodes UTF-8 to UTF-16 code units, handing each to put(index, unit); returns how many there are.
// Runs of ASCII go eight bytes at a time.
template <class Put>
std::size_t DecodeUtf8(std::string_view s, Put put) {
  std::size_t n = 0;
  std::size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    while (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, b + i, 8);
      if (word & 0x8080808080808080ull) break;
      for (int k = 0; k < 8; ++k) put(n + static_cast<std::size_t>(k), static_cast<char16_t>(b[i + k]));
      n += 8;
      i += 8;
    }
    // Runs of three-byte sequences (Chinese text) without the tests for the other lengths.
    while (i + 3 <= s.size() && (b[i] & 0xF0) == 0xE0 && (b[i + 1] & 0xC0) == 0x80 && (b[i + 2] & 0xC0) == 0x80) {
      const std::uint32_t cp = ((b[i] & 0x0Fu) << 12) | ((b[i + 1] & 0x3Fu) << 6) | (b[i + 2] & 0x3Fu);
      put(n++, cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? u'\uFFFD' : static_cast<char16_t>(cp));
      i += 3;
    }
    if (i >= s.size()) break;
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
      put(n++, static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(n++, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(n++, static_cast<char16_t>(cp));
    }
  }
  return n;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  // Counted first and written by index into a string of that size: a long document's UTF-16 text takes
  // the memory it needs and no more (room for one unit per input byte would be half again as much for
  // Chinese text, twice as much for ASCII).
  std::u16string out(DecodeUtf8(s, [](std::size_t, char16_t) {}), u'\0');
  char16_t* o = out.data();
  DecodeUtf8(s, [o](std::size_t k, char16_t unit) { o[k] = unit; });
  return out;
}

std::vector<std::uint8_t> EncodeJetText(const std::u16string& s, bool compress) {
  // Written by index into a buffer of its final size: the loop compiles to vector moves.
  std::vector<std::uint8_t> plain(s.size() * 2);
  std::uint8_t* o = plain.data();
  for (std::size_t i = 0; i < s.size(); ++i) {
    o[2 * i] = static_cast<std::uint8_t>(s[i] & 0xFF);
    o[2 * i + 1] = static_cast<std::uint8_t>(s[i] >> 8);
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
