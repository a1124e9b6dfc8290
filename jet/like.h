// LIKE pattern matching as the Jet engine does it in ANSI-92 mode (the mode of its OLE DB provider), and
// the case-insensitive text comparison that goes with it.
//
// Rules implemented (pattern and text are UTF-8; both are taken as sequences of Unicode code points, so a
// Chinese character or a character beyond the BMP is one character):
//   %        any run of characters, also the empty run; several % in a row act as one.
//   _        exactly one character.
//   [list]   exactly one character that is in the list. The list holds single characters and ranges a-z
//            (both ends included, by code point; a character is in a range when it or another character
//            of the same case folding is: [A-Z] takes q, [a-z] takes Q). Inside a list, %, _, [ and
//            every other character stand for themselves; ] ends the list, so it cannot be in one.
//   [!list]  exactly one character that is not in the list. ! has this meaning only right after [.
//   -        is a range marker between two characters of a list; at the start of a list (after a
//            leading !) or at its end it stands for itself.
//   []       the empty list is ignored: it matches the empty text and consumes nothing. [!] matches any
//            one character (nothing is excluded).
//   ] ! -    outside a list stand for themselves; so do *, ? and #, which are wildcards only in the
//            engine's older ANSI-89 mode, and every other character.
//   Invalid patterns: a [ with no ] after it, or a range whose ends are in descending order ([z-a]),
//            make the pattern invalid, as in Microsoft's own pattern matching ("Invalid pattern
//            string"); an invalid pattern matches nothing, and a statement using it fails.
//   Case:    letters are compared without regard to case, by simple Unicode case folding of ASCII,
//            Latin-1, Latin Extended-A, the pinyin and other common letters of Latin Extended-B, Latin
//            Extended Additional, Greek, Cyrillic, Armenian, Deseret, the fullwidth Latin letters, the
//            Kelvin, Ohm and Angstrom signs, Roman numerals and circled letters.
//            Chinese has no case. Nothing else is folded: no accents removed, no width folding, no
//            multi-character foldings (ß stays ß).
//   Bytes that are not valid UTF-8 each count as one character that equals only the same byte.
//
// Matching never backtracks over an earlier %: each part between two % is placed at its leftmost match
// (found by a substring search for its longest literal run), which is where any match could place it,
// so the time is at most O(text x pattern) and in practice linear. '%word%' with a word of ASCII and
// caseless (CJK) characters is a plain substring search on the text itself, with ASCII letters taken in
// either case.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Simple case folding of one code point (the lower-case form for the scripts listed above).
char32_t FoldCase(char32_t c);

// Appends the case-folded form of UTF-8 text to out, always as well-formed sequences: a byte that is not
// part of valid UTF-8 is written as the code point U+DC00 + byte (a value valid text never holds in UTF-8),
// so that it still equals only the same byte.
void AppendFolded(std::string_view text, std::string& out);

// True when two UTF-8 texts are equal without regard to case (as by FoldCase, code point by code point).
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A compiled LIKE pattern. Compile once, match many texts. Matches() keeps a scratch buffer, so one
// pattern object must not be used by two threads at once.
class LikePattern {
 public:
  // Compiles a pattern; check Valid() afterwards.
  explicit LikePattern(std::string_view pattern);

  bool Valid() const { return valid_; }
  // Why the pattern is invalid ("Invalid pattern string: ..."), empty when it is valid.
  const std::string& Error() const { return error_; }

  // True when the whole text matches the whole pattern. An invalid pattern matches nothing.
  bool Matches(std::string_view text) const;

 private:
  // One element of a segment: it consumes exactly one character.
  struct Element {
    enum class Kind : std::uint8_t { Char, Any, Set };
    Kind kind = Kind::Char;
    bool negated = false;
    char32_t c = 0;                                      // Char: the folded character
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Set: folded ranges, single chars as [c, c]
  };
  // A run of elements with no % inside. literal holds the folded UTF-8 text of the run when every
  // element is a Char, for a plain substring search.
  struct Segment {
    std::vector<Element> elements;
    bool all_literal = true;
    std::string literal;
    // The longest run of Char elements: its folded UTF-8 text, and the number of elements before it.
    std::string run;
    std::size_t run_offset = 0;
  };

  static bool MatchSegmentAt(const Segment& segment, std::string_view text, std::size_t pos,
                             std::size_t* end);
  static bool FindSegment(const Segment& segment, std::string_view text, std::size_t from,
                          std::size_t* end);

  bool ContainsFast(std::string_view text) const;

  bool valid_ = true;
  std::string error_;
  bool has_percent_ = false;
  // For a pattern %needle% whose needle has only ASCII characters and characters without case (CJK and
  // the like), the search runs on the unfolded text: ASCII letters compared in either case, the rest
  // byte by byte. needle_has_ks_: the needle has a k or an s, which the Kelvin sign and the long s fold
  // to; a text holding either takes the general path.
  bool fast_ = false;
  bool needle_has_ks_ = false;
  // The pattern split at every %: with no %, one part that must match the whole text; otherwise the
  // first part is anchored at the start, the last at the end, and the others are found in between.
  std::vector<Segment> parts_;
  mutable std::string scratch_;
};

// Convenience: compiles pattern and matches one text (false for an invalid pattern).
bool LikeMatches(std::string_view text, std::string_view pattern);

}  // namespace jet
