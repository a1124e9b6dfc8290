/*
 * Checks the LIKE matcher on UTF-8 text and patterns. Tables of cases cover the wildcards % and _,
 * bracket lists and ranges, case folding across scripts, and invalid bytes, which count as one
 * character each. Patterns with an unclosed list or a reversed range must be rejected and match
 * nothing. Randomised rounds check LikeMatches in two ways: against itself, where the quick '%x%'
 * path is compared with the general '%x%%' path, and against ReferenceLike, a small backtracking
 * matcher on UTF-32 whose inputs ToUtf8 converts. FoldCase and EqualIgnoringCase are tested
 * separately.
 */
#include "jet/like.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace jet {
namespace {

// One table row: the text, a pattern that must be valid, and whether the text is expected to match
// it.
struct LikeCase {
  const char* text;
  const char* pattern;
  bool match;
};

// GoogleTest uses this to name a failing parameter by its text and pattern instead of dumping the
// struct's bytes.
void PrintTo(const LikeCase& c, std::ostream* os) {
  *os << "'" << c.text << "' LIKE '" << c.pattern << "'";
}

class LikeCases : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikeCases, MatchesAsTheEngineDoes) {
  const LikeCase& c = GetParam();
  LikePattern pattern(c.pattern);
  // Asserting validity first makes an invalid pattern report its error rather than show up as a
  // wrong match result.
  ASSERT_TRUE(pattern.Valid()) << pattern.Error();
  EXPECT_EQ(pattern.Matches(c.text), c.match);
}

// An empty pattern matches only the empty text, while any run of % matches anything, including the
// empty text.
INSTANTIATE_TEST_SUITE_P(Wildcards, LikeCases, ::testing::Values(
    LikeCase{"", "", true},
    LikeCase{"a", "", false},
    LikeCase{"", "%", true},
    LikeCase{"anything at all", "%", true},
    LikeCase{"", "%%%", true},
    LikeCase{"abc", "abc", true},
    LikeCase{"abcd", "abc", false},
    LikeCase{"abc", "abcd", false},
    LikeCase{"abc", "a%", true},
    LikeCase{"abc", "%c", true},
    LikeCase{"abc", "%b%", true},
    LikeCase{"abc", "%d%", false},
    LikeCase{"abc", "a%b%c", true},
    LikeCase{"ac", "a%b%c", false},
    LikeCase{"abcabc", "%abc", true},
    LikeCase{"abcab", "%abc", false},
    LikeCase{"aXbXc", "a%X%c", true},
    LikeCase{"abc", "a_c", true},
    LikeCase{"ac", "a_c", false},
    LikeCase{"abbc", "a_c", false},
    LikeCase{"abc", "___", true},
    LikeCase{"ab", "___", false},
    LikeCase{"abc", "%_", true},
    LikeCase{"", "%_", false},
    LikeCase{"abcd", "_%_", true},
    LikeCase{"a", "_%_", false},
    LikeCase{"mississippi", "%iss%ppi", true},
    LikeCase{"mississippi", "%iss%iss%iss%", false},
    LikeCase{"aaa", "%a%a%a%", true},
    LikeCase{"aa", "%a%a%a%", false}));

// Ranges compare folded characters, so "Q" falls in [a-z] and "q" falls in [A-Z].
INSTANTIATE_TEST_SUITE_P(Lists, LikeCases, ::testing::Values(
    LikeCase{"b", "[abc]", true},
    LikeCase{"d", "[abc]", false},
    LikeCase{"d", "[!abc]", true},
    LikeCase{"a", "[!abc]", false},
    LikeCase{"q", "[a-z]", true},
    LikeCase{"Q", "[a-z]", true},   // letters without regard to case, also in ranges
    LikeCase{"q", "[A-Z]", true},
    LikeCase{"5", "[a-z]", false},
    LikeCase{"5", "[!a-z]", true},
    LikeCase{"7", "[0-9]", true},
    LikeCase{"x7", "[a-z][0-9]", true},
    LikeCase{"-", "[-a]", true},    // - at the start stands for itself
    LikeCase{"-", "[a-]", true},    // and at the end
    LikeCase{"-", "[!-a]", false},
    LikeCase{"b", "[a-c-]", true},
    LikeCase{"%", "[%]", true},     // wildcards stand for themselves in a list
    LikeCase{"x", "[%]", false},
    LikeCase{"_", "[_]", true},
    LikeCase{"x", "[_]", false},
    LikeCase{"[", "[[]", true},
    LikeCase{"!", "[!]", true},     // [!] excludes nothing: any one character
    LikeCase{"", "[!]", false},
    LikeCase{"abc", "a[]bc", true},  // [] is the empty text
    LikeCase{"a]", "a]", true},      // ] outside a list stands for itself
    LikeCase{"a!", "a!", true},
    LikeCase{"*", "*", true},        // ANSI-89 wildcards are plain characters here
    LikeCase{"abc", "*", false},
    LikeCase{"a", "?", false},
    LikeCase{"#", "#", true},
    LikeCase{"5", "#", false},
    LikeCase{"春", "[春夏]", true},
    LikeCase{"秋", "[!春夏]", true},
    LikeCase{"中", "[一-龥]", true},  // a range of Chinese characters
    LikeCase{"a", "[一-龥]", false}));

// Folding maps one character to one character: accents, width and multi-character expansions such
// as ß to SS are left as they are.
INSTANTIATE_TEST_SUITE_P(CaseAndScripts, LikeCases, ::testing::Values(
    LikeCase{"Hello World", "hello world", true},
    LikeCase{"HELLO", "%ell%", true},
    LikeCase{"Ünïcödé", "ÜNÏCÖDÉ", true},
    LikeCase{"Ärger", "ärger", true},
    LikeCase{"ÀÉÎ", "àéî", true},
    LikeCase{"a", "à", false},           // accents are not removed
    LikeCase{"ΑΒΓ", "αβγ", true},         // Greek
    LikeCase{"ΟΔΟΣ", "οδος", true},
    LikeCase{"οδος", "οδοσ", true},       // final sigma folds to sigma
    LikeCase{"МОСКВА", "москва", true},   // Cyrillic
    LikeCase{"Ёлка", "ёлка", true},
    LikeCase{"Łódź", "łÓdŹ", true},       // Latin Extended-A
    LikeCase{"Ǚ", "ǚ", true},             // pinyin tone letters
    LikeCase{"ＡＢＣ", "ａｂｃ", true},     // fullwidth letters
    LikeCase{"ＡＢＣ", "abc", false},       // but no width folding
    LikeCase{"straße", "STRASSE", false}, // no multi-character folding
    LikeCase{"𐐀", "𐐨", true},             // Deseret, beyond the BMP
    LikeCase{"春天来了", "%天%", true},
    LikeCase{"春天来了", "春_来了", true},   // a Chinese character is one _
    LikeCase{"春天来了", "____", true},
    LikeCase{"春天来了", "___", false},
    LikeCase{"😀x", "_x", true},            // a character beyond the BMP is one _
    LikeCase{"a😀b", "a_b", true},
    LikeCase{"a😀b", "a__b", false},
    LikeCase{"😀", "[😀😁]", true},
    LikeCase{"x😁y", "%[😀-😂]%", true},
    LikeCase{"2012-1-15", "%2012-1-1%", true},
    LikeCase{"2012-11-5", "%2012-1-1%", false},
    LikeCase{"it's", "%'%", true},
    LikeCase{"\xff\xfe", "\xff_", true},    // invalid bytes: one character each
    LikeCase{"\xff", "\xfe", false}));

class InvalidPatterns : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidPatterns, AreRejectedAndMatchNothing) {
  LikePattern pattern(GetParam());
  EXPECT_FALSE(pattern.Valid());
  EXPECT_NE(pattern.Error().find("Invalid pattern string"), std::string::npos) << pattern.Error();
  // A rejected pattern matches nothing, not even its own text or the empty text.
  EXPECT_FALSE(pattern.Matches(GetParam()));
  EXPECT_FALSE(pattern.Matches(""));
}

// Each case either leaves a list unclosed or gives a range whose start is above its end, as in
// [z-a].
INSTANTIATE_TEST_SUITE_P(Unbalanced, InvalidPatterns,
                         ::testing::Values("[", "a[bc", "%[abc", "[!", "[a-", "abc[%", "[z-a]", "[9-0]"));

TEST(Like, LongTextsMatchWithoutBacktracking) {
  // Patterns that make naive backtracking exponential stay quick and exact.
  std::string text(20000, 'a');
  // The text holds 20000 'a' and no 'b'. A naive matcher would try every way of placing ten a's
  // before failing, so a quick false result shows the search does not backtrack.
  EXPECT_FALSE(LikeMatches(text, "%a%a%a%a%a%a%a%a%a%a%b"));
  EXPECT_TRUE(LikeMatches(text + "b", "%a%a%a%a%a%a%a%a%a%a%b"));
  // Every one of the six _a pairs lines up in a run of a's, but the b that must follow them is
  // never found, so the result is false.
  EXPECT_FALSE(LikeMatches(text, "%_a_a_a_a_a_a_b%"));
  // A word deep in a long memo, in another case.
  std::string memo;
  while (memo.size() < 20000) memo += "<p>今天天气很好 the quick brown fox</p>";
  // The repeated memo text never contains "needle", so the match rests only on the appended
  // "Needle", found through folding.
  EXPECT_TRUE(LikeMatches(memo + "Needle", "%needle%"));
  EXPECT_FALSE(LikeMatches(memo, "%needle%"));
}

TEST(Like, SubstringSearchAgreesWithTheGeneralMatcher) {
  // '%x%' takes a quick path on the unfolded text; '%x%%' means the same and takes the general one.
  const char* pieces[] = {"a", "A", "k", "K", "\u212A" /* kelvin sign */, "s", "S", "\u017F" /* long s */,
                          "中", "文", "\xE4", "\xFF", "\xB8", "é", "É", "1", "[", "😀", " "};
  // A fixed seed makes any failing round reproducible.
  std::mt19937 random(7);
  const auto make = [&](std::size_t max) {
    std::string out;
    // The piece count runs from 0 to max, so an empty needle (the pattern "%%") occurs too.
    const std::size_t n = random() % (max + 1);
    for (std::size_t i = 0; i < n; ++i) out += pieces[random() % std::size(pieces)];
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = make(12);
    const std::string needle = make(3);
    // The pieces include the kelvin sign, long s and stray bytes such as \xE4 and \xFF, so both
    // paths have to agree on folding and on invalid bytes.
    const std::string pattern = "%" + needle + "%";
    ASSERT_EQ(LikeMatches(text, pattern), LikeMatches(text, pattern + "%"))
        << "text '" << text << "' pattern '" << pattern << "'";
  }
  // The test expects the kelvin sign to fold to k and long s to fold to s, in the substring path
  // as well.
  EXPECT_TRUE(LikeMatches("x\u212Ay", "%K%"));
  EXPECT_TRUE(LikeMatches("x\u017Fy", "%XS%"));
  // A lone \xE4 lead byte before 中 must count as one character on its own and leave the bytes of 中
  // whole.
  EXPECT_TRUE(LikeMatches("\xE4中", "%中%"));
  EXPECT_FALSE(LikeMatches("abc", "%abcd%"));
}

// A plain backtracking matcher for %, _ and two fixed lists (\x01 stands for [ab], \x02 for [!a中]),
// on small inputs, to check the segment search against.
bool ReferenceLike(const std::u32string& text, std::size_t t, const std::u32string& pattern, std::size_t p) {
  // Once the pattern is used up, the match holds only if the text is used up too.
  if (p == pattern.size()) return t == text.size();
  if (pattern[p] == U'%') {
    // % tries every remaining suffix, including the empty one at the end. This is exponential, but
    // the texts here have at most 8 characters and the patterns at most 6.
    for (std::size_t k = t; k <= text.size(); ++k) {
      if (ReferenceLike(text, k, pattern, p + 1)) return true;
    }
    return false;
  }
  if (t == text.size()) return false;
  // The text character is folded here and the pattern character on the comparison below. The lists
  // test against lowercase members, so 'A' matches [ab].
  const char32_t c = FoldCase(text[t]);
  if (pattern[p] == U'\x01') {  // [ab]
    if (c != U'a' && c != U'b') return false;
  } else if (pattern[p] == U'\x02') {  // [!a中]
    if (c == U'a' || c == U'中') return false;
  } else if (pattern[p] != U'_' && FoldCase(pattern[p]) != c) {
    return false;
  }
  return ReferenceLike(text, t + 1, pattern, p + 1);
}

// Encodes each code point as UTF-8, and expands \x01 and \x02 into their list text so that
// LikeMatches sees the same pattern as the reference.
std::string ToUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c == U'\x01') {
      out += "[ab]";
    } else if (c == U'\x02') {
      out += "[!a中]";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // For example, 😀 (U+1F600) becomes F0 9F 98 80.
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(Like, AgreesWithABacktrackingReference) {
  const char32_t text_chars[] = {U'a', U'A', U'b', U'中', U'😀'};
  // % is listed twice so it is drawn twice as often as each other character.
  const char32_t pattern_chars[] = {U'a', U'A', U'b', U'中', U'😀', U'%', U'%', U'_', U'\x01', U'\x02'};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::u32string text, pattern;
    // random() % 9 gives texts of 0 to 8 characters; the next line gives patterns of 0 to 6.
    for (std::size_t n = random() % 9; n > 0; --n) text += text_chars[random() % std::size(text_chars)];
    for (std::size_t n = random() % 7; n > 0; --n) pattern += pattern_chars[random() % std::size(pattern_chars)];
    ASSERT_EQ(LikeMatches(ToUtf8(text), ToUtf8(pattern)), ReferenceLike(text, 0, pattern, 0))
        << "text '" << ToUtf8(text) << "' pattern '" << ToUtf8(pattern) << "'";
  }
}

TEST(Like, OnePatternMatchesManyTexts) {
  // One pattern object serves four texts in turn, so results must not depend on earlier calls.
  LikePattern pattern("%春_%");
  EXPECT_TRUE(pattern.Matches("春天"));
  EXPECT_FALSE(pattern.Matches("春"));
  EXPECT_TRUE(pattern.Matches("早春二月"));
  EXPECT_FALSE(pattern.Matches("夏天"));
}

TEST(EqualIgnoringCase, ComparesFoldedCharacters) {
  EXPECT_TRUE(EqualIgnoringCase("abc", "ABC"));
  // Both sides already contain ß, so they match without any multi-character folding.
  EXPECT_TRUE(EqualIgnoringCase("Straße", "STRAßE"));
  EXPECT_TRUE(EqualIgnoringCase("岚笺", "岚笺"));
  EXPECT_FALSE(EqualIgnoringCase("abc", "abd"));
  // A trailing space counts as a character, so the lengths differ and the texts are unequal.
  EXPECT_FALSE(EqualIgnoringCase("abc", "abc "));
  // Distinct invalid bytes compare unequal; they do not all fold to one value.
  EXPECT_FALSE(EqualIgnoringCase("\xff", "\xfe"));
}

TEST(FoldCase, MapsCapitalsOfEachScriptToSmall) {
  struct {
    char32_t upper, lower;
  } pairs[] = {{U'A', U'a'},   {U'Z', U'z'},   {U'À', U'à'},  {U'Þ', U'þ'},  {U'Ā', U'ā'},
               {U'Ŷ', U'ŷ'},   {U'Ÿ', U'ÿ'},   {U'Ž', U'ž'},  {U'Ǎ', U'ǎ'},  {U'Α', U'α'},
               {U'Ω', U'ω'},   {U'Ά', U'ά'},   {U'Ώ', U'ώ'},  {U'Ѐ', U'ѐ'},  {U'Я', U'я'},
               {U'Ѣ', U'ѣ'},   {U'Ա', U'ա'},   {U'Ạ', U'ạ'},  {U'Ａ', U'ａ'}, {U'𐐀', U'𐐨'}};
  for (const auto& p : pairs) {
    // Each capital must fold to its small letter, and the small letter must stay fixed.
    EXPECT_EQ(FoldCase(p.upper), p.lower) << static_cast<std::uint32_t>(p.upper);
    EXPECT_EQ(FoldCase(p.lower), p.lower) << static_cast<std::uint32_t>(p.lower);
  }
  // These characters have no simple case pair here, ß and dotless ı included, so each maps to
  // itself.
  for (char32_t c : {U'0', U'×', U'÷', U'中', U'😀', U'ß', U'ı'}) EXPECT_EQ(FoldCase(c), c);
}

}  // namespace
}  // namespace jet
