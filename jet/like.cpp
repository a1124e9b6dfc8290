#include "jet/like.h"

#include "jet/ucs2.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace jet {
namespace {

constexpr char32_t kStrayByteBase = 0xDC00;  // an invalid byte b becomes U+DC00 + b

// Decodes one code point of arbitrary bytes at text[pos]; strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF). A byte that does not start a valid sequence is one stray byte.
char32_t DecodeStrict(std::string_view text, std::size_t pos, std::size_t* length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  const std::size_t left = text.size() - pos;
  const auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && byte(pos + i) >= lo && byte(pos + i) <= hi;
  };
  if (b0 < 0x80) {
    *length = 1;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
    *length = 2;
    return (char32_t(b0 & 0x1F) << 6) | (byte(pos + 1) & 0x3F);
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (cont(1, lo, hi) && cont(2)) {
      *length = 3;
      return (char32_t(b0 & 0x0F) << 12) | (char32_t(byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F);
    }
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (cont(1, lo, hi) && cont(2) && cont(3)) {
      *length = 4;
      return (char32_t(b0 & 0x07) << 18) | (char32_t(byte(pos + 1) & 0x3F) << 12) |
             (char32_t(byte(pos + 2) & 0x3F) << 6) | (byte(pos + 3) & 0x3F);
    }
  }
  *length = 1;
  return kStrayByteBase + b0;
}

// Decodes one code point of text that AppendFolded produced (well formed by construction; stray bytes
// appear there as encoded U+DC80..U+DCFF).
char32_t DecodeFolded(std::string_view text, std::size_t pos, std::size_t* length) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) {
    *length = 1;
    return b0;
  }
  if (b0 < 0xE0) {
    *length = 2;
    return (char32_t(b0 & 0x1F) << 6) | (b(1) & 0x3F);
  }
  if (b0 < 0xF0) {
    *length = 3;
    return (char32_t(b0 & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  *length = 4;
  return (char32_t(b0 & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) |
         (b(3) & 0x3F);
}


// Steps back over one code point of folded text ending at pos (pos > 0).
std::size_t StepBack(std::string_view text, std::size_t pos) {
  do {
    --pos;
  } while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
  return pos;
}

// Blocks outside which FoldCase is the identity; used to fold the ranges of a [list].
constexpr std::array<std::pair<char32_t, char32_t>, 6> kFoldingBlocks = {{
    {0x0041, 0x058F}, {0x1E00, 0x1EFF}, {0x2100, 0x24FF}, {0xFF21, 0xFF3A}, {0x10400, 0x1044F},
    {0x00B5, 0x00B5},
}};

}  // namespace

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c < 0x100) {
    if (c == 0xB5) return 0x3BC;  // micro sign -> Greek mu
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
  }
  if (c < 0x180) {  // Latin Extended-A: mostly pairs upper/lower
    if (c == 0x130) return c;  // dotted capital I folds only in Turkic rules
    if (c == 0x131 || c == 0x138 || c == 0x149) return c;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    return (c & 1) ? c : c + 1;
  }
  if (c < 0x250) {  // Latin Extended-B: the regular runs (pinyin tone letters among them)
    if (c >= 0x1CD && c <= 0x1DC) return (c & 1) ? c + 1 : c;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F))
      return (c & 1) ? c : c + 1;
    if (c == 0x1C4 || c == 0x1C7 || c == 0x1CA || c == 0x1F1) return c + 2;
    if (c == 0x1C5 || c == 0x1C8 || c == 0x1CB || c == 0x1F2) return c + 1;
    if (c == 0x1F4) return 0x1F5;
    return c;
  }
  if (c >= 0x370 && c < 0x400) {  // Greek
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    if (c == 0x3D0) return 0x3B2;
    if (c == 0x3D1) return 0x3B8;
    if (c == 0x3D5) return 0x3C6;
    if (c == 0x3D6) return 0x3C0;
    if (c == 0x3F0) return 0x3BA;
    if (c == 0x3F1) return 0x3C1;
    if (c == 0x3F4) return 0x3B8;
    if (c == 0x3F5) return 0x3B5;
    if (c >= 0x3D8 && c <= 0x3EF) return (c & 1) ? c : c + 1;
    return c;
  }
  if (c >= 0x400 && c < 0x530) {  // Cyrillic
    if (c < 0x410) return c + 80;
    if (c < 0x430) return c + 32;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
      return (c & 1) ? c : c + 1;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c + 1 : c;
    return c;
  }
  if (c >= 0x531 && c <= 0x556) return c + 48;  // Armenian
  if (c >= 0x1E00 && c <= 0x1EFF) {             // Latin Extended Additional
    if (c == 0x1E9E) return 0xDF;
    if ((c >= 0x1E00 && c <= 0x1E95) || c >= 0x1EA0) return (c & 1) ? c : c + 1;
    if (c == 0x1E9B) return 0x1E61;
    return c;
  }
  if (c >= 0x2100 && c <= 0x24FF) {
    if (c == 0x2126) return 0x3C9;  // ohm sign
    if (c == 0x212A) return 'k';    // kelvin sign
    if (c == 0x212B) return 0xE5;   // angstrom sign
    if (c >= 0x2160 && c <= 0x216F) return c + 16;  // Roman numerals
    if (c >= 0x24B6 && c <= 0x24CF) return c + 26;  // circled letters
    return c;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;     // fullwidth Latin
  if (c >= 0x10400 && c <= 0x10427) return c + 40;   // Deseret
  return c;
}

void AppendFolded(std::string_view text, std::string& out) {
  // Folding never makes a character longer than 3 bytes per input byte (a stray byte becomes a 3-byte
  // sequence), so room for 3x is reserved once and the bytes are written through a pointer.
  const std::size_t base = out.size();
  out.resize(base + 3 * text.size());
  char* dst = out.data() + base;
  const char* src = text.data();
  const char* const end = src + text.size();
  while (src < end) {
    // Eight ASCII bytes at once: add 0x20 to each byte in 'A'..'Z'.
    while (end - src >= 8) {
      std::uint64_t word;
      std::memcpy(&word, src, 8);
      if (word & 0x8080808080808080ULL) break;
      const std::uint64_t ge_a = word + 0x3F3F3F3F3F3F3F3FULL;  // high bit set where byte >= 'A'
      const std::uint64_t gt_z = word + 0x2525252525252525ULL;  // high bit set where byte > 'Z'
      const std::uint64_t upper = ge_a & ~gt_z & 0x8080808080808080ULL;
      word |= upper >> 2;
      std::memcpy(dst, &word, 8);
      src += 8;
      dst += 8;
    }
    if (src >= end) break;
    const unsigned char b = static_cast<unsigned char>(*src);
    if (b < 0x80) {
      *dst++ = static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
      ++src;
      continue;
    }
    // U+3000..U+CFFF (CJK among them) has no case: copy valid 3-byte sequences as they stand.
    if (b >= 0xE3 && b <= 0xEC && end - src >= 3 && (static_cast<unsigned char>(src[1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(src[2]) & 0xC0) == 0x80) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      src += 3;
      dst += 3;
      continue;
    }
    std::size_t length = 0;
    const char32_t c = DecodeStrict(std::string_view(src, static_cast<std::size_t>(end - src)), 0, &length);
    const char32_t f = FoldCase(c);
    if (f == c && length > 1) {  // valid and unchanged: copy the bytes
      std::memcpy(dst, src, length);
      dst += length;
    } else {
      std::string encoded;
      AppendUtf8(f, encoded);
      std::memcpy(dst, encoded.data(), encoded.size());
      dst += encoded.size();
    }
    src += length;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::string fa, fb;
  fa.reserve(a.size());
  fb.reserve(b.size());
  AppendFolded(a, fa);
  AppendFolded(b, fb);
  return fa == fb;
}

LikePattern::LikePattern(std::string_view pattern) {
  std::vector<char32_t> cps;
  for (std::size_t pos = 0; pos < pattern.size();) {
    std::size_t length = 0;
    cps.push_back(DecodeStrict(pattern, pos, &length));
    pos += length;
  }
  const auto fail = [&](std::string why) {
    valid_ = false;
    error_ = "Invalid pattern string: " + std::move(why);
    parts_.clear();
  };
  parts_.emplace_back();
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    Segment& part = parts_.back();
    if (c == U'%') {
      has_percent_ = true;
      parts_.emplace_back();
      continue;
    }
    Element element;
    if (c == U'_') {
      element.kind = Element::Kind::Any;
    } else if (c == U'[') {
      std::size_t close = i + 1;
      while (close < cps.size() && cps[close] != U']') ++close;
      if (close == cps.size()) {
        fail("'[' at character " + std::to_string(i + 1) + " has no closing ']'");
        return;
      }
      std::size_t k = i + 1;
      i = close;
      if (k == close) continue;  // [] is the empty text
      if (cps[k] == U'!') {
        element.negated = true;
        ++k;
      }
      if (k == close) {  // [!]: nothing excluded, any one character
        element.kind = Element::Kind::Any;
      } else {
        element.kind = Element::Kind::Set;
        while (k < close) {
          const char32_t lo = cps[k];
          if (k + 2 < close && cps[k + 1] == U'-') {
            const char32_t hi = cps[k + 2];
            if (hi < lo) {
              fail("the range at character " + std::to_string(k + 1) + " is in descending order");
              return;
            }
            element.ranges.emplace_back(lo, hi);
            // Add the folded forms of the range's letters; the range itself stays for characters
            // that fold to themselves.
            for (const auto& [block_lo, block_hi] : kFoldingBlocks) {
              for (char32_t x = std::max(lo, block_lo); x <= std::min(hi, block_hi); ++x) {
                const char32_t f = FoldCase(x);
                if (f != x) element.ranges.emplace_back(f, f);
              }
            }
            k += 3;
          } else {
            const char32_t f = FoldCase(lo);
            element.ranges.emplace_back(f, f);
            ++k;
          }
        }
      }
    } else {
      element.kind = Element::Kind::Char;
      element.c = FoldCase(c);
    }
    if (element.kind == Element::Kind::Char) {
      AppendUtf8(element.c, part.literal);
    } else {
      part.all_literal = false;
    }
    part.elements.push_back(std::move(element));
  }
  for (Segment& part : parts_) {
    std::size_t best = 0, run = 0;
    for (std::size_t k = 0; k <= part.elements.size(); ++k) {
      if (k < part.elements.size() && part.elements[k].kind == Element::Kind::Char) {
        ++run;
        continue;
      }
      if (run > best) {
        best = run;
        part.run_offset = k - run;
      }
      run = 0;
    }
    part.run.clear();
    for (std::size_t k = part.run_offset; k < part.run_offset + best; ++k) AppendUtf8(part.elements[k].c, part.run);
  }
  if (has_percent_ && parts_.size() == 3 && parts_[0].elements.empty() && parts_[2].elements.empty() &&
      parts_[1].all_literal) {
    fast_ = true;
    for (const Element& element : parts_[1].elements) {
      const char32_t c = element.c;
      // Nothing folds to or from these; U+DC80..U+DCFF stand for stray bytes and stay on the general path.
      const bool caseless = (c >= 0x3000 && c < 0xD800) || (c >= 0xE000 && c < 0xFF00) || c >= 0x10450;
      if (c >= 0x80 && !caseless) fast_ = false;
      if (c == U'k' || c == U's') needle_has_ks_ = true;
    }
  }
}

bool LikePattern::MatchSegmentAt(const Segment& segment, std::string_view text, std::size_t pos,
                                 std::size_t* end) {
  if (segment.all_literal) {
    if (text.compare(pos, segment.literal.size(), segment.literal) != 0) return false;
    *end = pos + segment.literal.size();
    return true;
  }
  for (const Element& element : segment.elements) {
    if (pos >= text.size()) return false;
    std::size_t length = 0;
    const char32_t c = DecodeFolded(text, pos, &length);
    switch (element.kind) {
      case Element::Kind::Char:
        if (c != element.c) return false;
        break;
      case Element::Kind::Any:
        break;
      case Element::Kind::Set: {
        bool in = false;
        for (const auto& [lo, hi] : element.ranges) {
          if (c >= lo && c <= hi) {
            in = true;
            break;
          }
        }
        if (in == element.negated) return false;
        break;
      }
    }
    pos += length;
  }
  *end = pos;
  return true;
}

bool LikePattern::FindSegment(const Segment& segment, std::string_view text, std::size_t from,
                              std::size_t* end) {
  if (segment.all_literal) {
    const std::size_t at = text.find(segment.literal, from);
    if (at == std::string_view::npos) return false;
    *end = at + segment.literal.size();
    return true;
  }
  if (segment.run.empty()) {  // no literal character: try every position
    for (std::size_t pos = from;;) {
      if (MatchSegmentAt(segment, text, pos, end)) return true;
      if (pos >= text.size()) return false;
      std::size_t length = 0;
      DecodeFolded(text, pos, &length);
      pos += length;
    }
  }
  // The segment's longest run of literal characters leads a substring search to the candidates; the
  // candidates come in text order, so the first that matches is the leftmost match.
  for (std::size_t search = from;;) {
    const std::size_t at = text.find(segment.run, search);
    if (at == std::string_view::npos) return false;
    std::size_t start = at;
    bool room = true;
    for (std::size_t k = 0; k < segment.run_offset && room; ++k) {
      if (start <= from) {
        room = false;
      } else {
        start = StepBack(text, start);
      }
    }
    if (room && MatchSegmentAt(segment, text, start, end)) return true;
    search = at + 1;
  }
}

bool LikePattern::ContainsFast(std::string_view text) const {
  const std::string& needle = parts_[1].literal;
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  const auto lower = [](unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; };
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const auto* first_needle = reinterpret_cast<const unsigned char*>(needle.data());
  const unsigned char first = first_needle[0];
  const bool letter = first >= 'a' && first <= 'z';
  const std::size_t last_start = text.size() - needle.size();
  // Candidates: the next position of the first byte in each case.
  const auto next = [&](unsigned char b, std::size_t from) -> std::size_t {
    if (from > last_start) return std::string_view::npos;
    const void* hit = std::memchr(data + from, b, last_start - from + 1);
    return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data) : std::string_view::npos;
  };
  std::size_t small = next(first, 0);
  std::size_t capital = letter ? next(static_cast<unsigned char>(first - 32), 0) : std::string_view::npos;
  while (small != std::string_view::npos || capital != std::string_view::npos) {
    const std::size_t at = std::min(small, capital);
    std::size_t i = 1;
    while (i < needle.size() && lower(data[at + i]) == first_needle[i]) ++i;
    if (i == needle.size()) return true;
    if (at == small) small = next(first, at + 1);
    if (at == capital) capital = next(static_cast<unsigned char>(first - 32), at + 1);
  }
  return false;
}

bool LikePattern::Matches(std::string_view text) const {
  if (!valid_) return false;
  if (fast_ && !(needle_has_ks_ && (text.find("\xE2\x84\xAA") != std::string_view::npos ||
                                    text.find("\xC5\xBF") != std::string_view::npos)))
    return ContainsFast(text);
  scratch_.clear();
  AppendFolded(text, scratch_);
  const std::string_view folded = scratch_;
  std::size_t pos = 0;
  if (!has_percent_) return MatchSegmentAt(parts_.front(), folded, 0, &pos) && pos == folded.size();
  if (!MatchSegmentAt(parts_.front(), folded, 0, &pos)) return false;
  for (std::size_t i = 1; i + 1 < parts_.size(); ++i) {
    if (parts_[i].elements.empty()) continue;
    if (!FindSegment(parts_[i], folded, pos, &pos)) return false;
  }
  // The last part has a fixed number of characters and must end where the text ends.
  const Segment& last = parts_.back();
  std::size_t start = folded.size();
  for (std::size_t n = 0; n < last.elements.size(); ++n) {
    if (start <= pos) return false;
    start = StepBack(folded, start);
  }
  std::size_t end = 0;
  return MatchSegmentAt(last, folded, start, &end) && end == folded.size();
}

bool LikeMatches(std::string_view text, std::string_view pattern) {
  return LikePattern(pattern).Matches(text);
}

}  // namespace jet
