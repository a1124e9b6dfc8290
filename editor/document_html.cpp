/*
 * Scans HTML text into a flat list of tags, each with its offsets and lower-case name, and uses
 * that list to find where body content starts and to rewrite charset declarations. Tags does the
 * scanning. TagPast finds each tag's closing '>' past quoted values, and AttributeOf reads one
 * attribute from a tag's own text. FirstTag and LeadingDoctypePast pick positions from the list.
 * The public functions keep no state between calls. WithCharsetDeclared scans its input, copies it
 * without the matching meta tags, then scans its own output again because the removals shifted
 * every offset.
 */
#include "editor/document_html.h"

#include <optional>
#include <vector>

namespace editor {

const char kFlashTagStart[] = "<embed src=\"";
const char kFlashTagEnd[] =
    "\"; width=\"300\" height=\"200\" quality=\"high\" wmode=\"transparent\" align=\"right\" "
    "style=\"position: absolute; left:0; top:0\">";

namespace {

constexpr std::size_t npos = std::string_view::npos;

// ASCII only: bytes outside 'A'..'Z', including those of multi-byte characters, pass unchanged, so
// every other byte compares exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Case-insensitive equality of ASCII letters. Differing lengths fail at once, so a substr cut
// short by the text's end never matches, e.g. "</scr" against "</script".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A tag as it stands in the text: [begin, past), its name in lower case, whether it is an end tag.
struct Tag {
  std::size_t begin = 0;
  std::size_t past = 0;
  std::string name;
  bool end = false;
};

// Past the '>' that closes the tag opened at `at`; a quote after '=' opens a value that runs to the same
// quote. npos when the tag is not closed.
std::size_t TagPast(std::string_view html, std::size_t at) {
  char lastSignificant = 0;
  for (std::size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    // Blanks do not update lastSignificant, so in src = "a>b" the quote still counts as following
    // '=' and its '>' is skipped. A quote that does not follow '=' is ordinary text.
    if ((c == '"' || c == '\'') && lastSignificant == '=') {
      const std::size_t close = html.find(c, i + 1);
      if (close == npos) return npos;
      i = close;
      // Recording the quote rather than '=' keeps a second quote right after the value from
      // opening another value.
      lastSignificant = c;
      continue;
    }
    if (c == '>') return i + 1;
    if (!IsSpace(c)) lastSignificant = c;
  }
  return npos;
}

// The tags of the text in order, comments and the content of script and style elements left out.
std::vector<Tag> Tags(std::string_view html) {
  std::vector<Tag> tags;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != npos) {
    // A comment is skipped whole, so tags inside it are never listed. An unclosed comment ends the
    // scan.
    if (html.substr(i, 4) == "<!--") {
      const std::size_t close = html.find("-->", i + 4);
      if (close == npos) break;
      i = close + 3;
      continue;
    }
    const bool end = i + 1 < html.size() && html[i + 1] == '/';
    std::size_t n = i + (end ? 2 : 1);
    const std::size_t nameStart = n;
    while (n < html.size() && !IsSpace(html[n]) && html[n] != '/' && html[n] != '>') ++n;
    // A name must start with a letter or '!' (as in <!DOCTYPE>). Text such as "a < b" or "<3"
    // moves on by one byte and scanning resumes after it.
    if (n == nameStart || !((html[nameStart] >= 'a' && html[nameStart] <= 'z') ||
                            (html[nameStart] >= 'A' && html[nameStart] <= 'Z') || html[nameStart] == '!')) {
      ++i;  // a "<" of the text, not a tag
      continue;
    }
    const std::size_t past = TagPast(html, i);
    // An unclosed tag ends the scan, and the tags found before it are kept.
    if (past == npos) break;
    Tag tag{i, past, {}, end};
    for (std::size_t k = nameStart; k < n; ++k) tag.name += Lower(html[k]);
    tags.push_back(tag);
    i = past;
    // For <script>, close is "</script", matched in any case. i stops at that end tag's '<', so
    // the next turn lists the end tag itself.
    if (!end && (tag.name == "script" || tag.name == "style")) {
      // Raw text up to the element's end tag.
      const std::string close = "</" + tag.name;
      std::size_t k = i;
      while ((k = html.find('<', k)) != npos && !SameLetters(html.substr(k, close.size()), close)) ++k;
      // Without an end tag the rest counts as raw text and the scan stops.
      if (k == npos) break;
      i = k;
    }
  }
  return tags;
}

// Linear search in text order. Listed names are already lower case, so callers pass lower-case
// names.
std::optional<Tag> FirstTag(const std::vector<Tag>& tags, std::string_view name, bool end) {
  for (const Tag& tag : tags) {
    if (tag.end == end && tag.name == name) return tag;
  }
  return std::nullopt;
}

// The value of the tag's attribute (lower-case name), or nothing when the tag lacks it ("" for an
// attribute without a value).
std::optional<std::string> AttributeOf(std::string_view tag, std::string_view name) {
  // Starting at 1 steps over '<', and the loop then steps over the tag's name, so the name is
  // never read as an attribute.
  std::size_t i = 1;
  while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;  // the tag's name
  while (i < tag.size()) {
    while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/')) ++i;
    if (i >= tag.size() || tag[i] == '>') break;
    const std::size_t nameStart = i;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
    const std::string_view attribute = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && IsSpace(tag[i])) ++i;
      // An unclosed quote runs the value to the tag's end. i then moves past the size and the loop
      // ends.
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const std::size_t close = tag.find(tag[i], i + 1);
        const std::size_t stop = close == npos ? tag.size() : close;
        value = std::string(tag.substr(i + 1, stop - i - 1));
        i = stop + 1;
      } else {
        const std::size_t start = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>') ++i;
        value = std::string(tag.substr(start, i - start));
      }
    }
    // The first attribute with the name wins. For <meta charset=utf-8> and "charset" the result is
    // "utf-8"; for <meta charset> it is an empty string, which still counts as present.
    if (SameLetters(attribute, name)) return value;
  }
  return std::nullopt;
}

// Past a document type that opens the text (after blanks only); 0 when there is none.
std::size_t LeadingDoctypePast(std::string_view html, const std::vector<Tag>& tags) {
  // Only the first listed tag counts, and only when blanks alone precede it. A doctype after a
  // comment or after text gives 0.
  if (tags.empty() || tags.front().name != "!doctype") return 0;
  for (std::size_t i = 0; i < tags.front().begin; ++i) {
    if (!IsSpace(html[i])) return 0;
  }
  return tags.front().past;
}

// Any charset attribute counts, even an empty one; http-equiv counts only when it equals
// content-type in any case.
bool DeclaresCharset(std::string_view metaTag) {
  if (AttributeOf(metaTag, "charset")) return true;
  const std::optional<std::string> equiv = AttributeOf(metaTag, "http-equiv");
  return equiv && SameLetters(*equiv, "content-type");
}

}  // namespace

// Single quotes pass unchanged, so the result fits only double-quoted values. For example, a&"b
// becomes a&amp;&quot;b.
std::string EscapeAttributeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FlashTag(std::string_view path) { return kFlashTagStart + EscapeAttributeValue(path) + kFlashTagEnd; }

// Each fallback is the first such tag in text order. For "<html><head></head><p>x" there is no
// body tag, so the result is just past </head>, offset 19.
std::size_t BodyContentStart(std::string_view html) {
  const std::vector<Tag> tags = Tags(html);
  if (const auto body = FirstTag(tags, "body", false)) return body->past;
  if (const auto headEnd = FirstTag(tags, "head", true)) return headEnd->past;
  if (const auto root = FirstTag(tags, "html", false)) return root->past;
  return LeadingDoctypePast(html, tags);
}

// Works in two passes: first it drops every declaring meta tag by copying the spans between them,
// then it inserts one declaration.
std::string WithCharsetDeclared(std::string_view html, std::string_view charset) {
  std::string out;
  out.reserve(html.size() + 80);
  std::size_t copied = 0;
  for (const Tag& tag : Tags(html)) {
    if (tag.end || tag.name != "meta") continue;
    if (!DeclaresCharset(html.substr(tag.begin, tag.past - tag.begin))) continue;
    // copied marks how much of the input is already in out. Moving it to a tag's past leaves that
    // tag out of the copy.
    out.append(html.substr(copied, tag.begin - copied));
    copied = tag.past;
  }
  out.append(html.substr(copied));
  // The output is rescanned because the removals shifted offsets. The doctype position is the
  // fallback when neither a head nor an html start tag is found, and it is 0 when there is no
  // leading doctype.
  const std::vector<Tag> tags = Tags(out);
  std::size_t at = LeadingDoctypePast(out, tags);
  if (const auto head = FirstTag(tags, "head", false)) {
    at = head->past;
  } else if (const auto root = FirstTag(tags, "html", false)) {
    at = root->past;
  }
  const std::string declaration =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(charset) + "\">";
  // at is an offset into out itself, so the declaration lands right behind the chosen tag.
  out.insert(at, declaration);
  return out;
}

}  // namespace editor
