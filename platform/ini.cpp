// INI items in the manner of the Windows private-profile functions (GetPrivateProfileString /
// WritePrivateProfileString), for Skin.ini.
//
// File format as read:
// - Bytes are GB18030 text without a byte-order mark. Lines end in CR LF, LF or a lone CR; the last line
//   may lack an end. CR and LF bytes never occur inside a GB18030 character, so lines are split on bytes
//   and each line is decoded on its own.
// - A line whose first non-blank character is "[" and which holds a "]" is a section header; the name is
//   what lies between "[" and the first "]", without surrounding blanks; the rest of the line is ignored.
//   The section runs to the next header. Lines before the first header belong to no section.
// - A line whose first non-blank character is ";" is a comment. Any other line holding "=" is a key line:
//   the key is the text before the first "=" without surrounding blanks (spaces, tabs); the value starts
//   at the first non-blank character after the "=" and runs to the end of the line, blanks at its end
//   included: "3=缩放 " holds "缩放 ", a text of its own and not "缩放" (Windows would cut the blank off;
//   here a value reads back as the program wrote it, and a hand-made change that adds a blank is seen as
//   one). A value enclosed in a matching pair of double or single quotes loses the quotes. Lines without
//   "=" are no keys.
// - Section and key names are compared, after removing surrounding blanks, without regard to ASCII
//   letter case ("HISTORY" = "history"); other characters compare exactly. When a name occurs twice,
//   the first occurrence counts (for reading and for writing).
// - Bytes that are no GB18030 read as U+FFFD; such lines are still kept byte for byte by writes.
// ReadIniItem gives the value of the key; the default when the file, the section or the key is missing
// (an empty value "2=" is the empty text, not the default). The default comes back exactly as given
// (Windows would cut trailing blanks off it; the program's defaults have none).
//
// Writing changes exactly one place and keeps every other byte of the file, comments, blank lines,
// line ends and odd lines included:
// - an existing key line is replaced by "key=value" (the key spelled as it stands in the file, no blanks
//   around "="), keeping that line's own line end;
// - a missing key is inserted as "key=value" CR LF after the last non-blank line of its section, so blank
//   lines that separate the section from the next one stay after it;
// - a missing section is appended at the end of the file as "[section]" CR LF "key=value" CR LF, with no
//   blank line before it (that is what Windows writes); a last line without an end first gets CR LF;
// - a missing file is created with just that section and key.
// The file is replaced atomically (WriteWholeFile), once for all the items of a WriteIniItems. A write
// is refused (false, file untouched) when the
// result would not read back as written: a section or key name that is empty or holds CR or LF, a
// section name holding "]", a key holding "=" or beginning with "[" or ";", a value holding CR or LF;
// and when an existing file cannot be read; a WriteIniItems with one item refused writes none. Blanks before a value, and a pair of quotes around it, are
// written but, as on Windows, not read back; blanks after it read back.
#include "platform/ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Line {
  Bytes content;  // without its line end
  Bytes end;      // "\r\n", "\n", "\r" or nothing (last line)
};

enum class Kind { kBlank, kSection, kComment, kKey, kOther };

struct Parsed {
  Kind kind = Kind::kOther;
  std::string name;   // section name or key
  std::string value;  // key value, quotes removed
};

std::vector<Line> SplitLines(const Bytes& bytes) {
  std::vector<Line> lines;
  size_t start = 0, i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      Line line{Bytes(bytes.begin() + start, bytes.begin() + i), {}};
      size_t endLength = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      line.end.assign(bytes.begin() + i, bytes.begin() + i + endLength);
      lines.push_back(std::move(line));
      i += endLength;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.push_back({Bytes(bytes.begin() + start, bytes.end()), {}});
  return lines;
}

Parsed ParseLine(const Line& line) {
  Parsed p;
  const std::string whole = ToText(line.content);
  const std::string text = TrimSpaces(whole);
  if (text.empty()) {
    p.kind = Kind::kBlank;
  } else if (text[0] == '[' && text.find(']') != std::string::npos) {
    p.kind = Kind::kSection;
    p.name = TrimSpaces(std::string_view(text).substr(1, text.find(']') - 1));
  } else if (text[0] == ';') {
    p.kind = Kind::kComment;
  } else if (size_t eq = whole.find('='); eq != std::string::npos) {
    p.kind = Kind::kKey;
    p.name = TrimSpaces(std::string_view(whole).substr(0, eq));
    // Blanks after the "=" go; the value's own blanks at the end of the line stay.
    std::string_view value = std::string_view(whole).substr(eq + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    p.value = std::string(value);
    if (p.value.size() >= 2 && (p.value.front() == '"' || p.value.front() == '\'') &&
        p.value.back() == p.value.front())
      p.value = p.value.substr(1, p.value.size() - 2);
  }
  return p;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Where a section and its key stand in the file.
struct Location {
  std::optional<size_t> section;  // index of the header line
  std::optional<size_t> key;      // index of the key line
  std::string keyAsWritten;       // the key's spelling in the file
  std::string value;
  size_t lastNonBlank = 0;  // last non-blank line of the section (the header at least)
};

Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location loc;
  for (size_t i = 0; i < lines.size(); ++i) {
    Parsed p = ParseLine(lines[i]);
    if (!loc.section) {
      if (p.kind == Kind::kSection && SameName(p.name, section)) loc.section = loc.lastNonBlank = i;
      continue;
    }
    if (p.kind == Kind::kSection) break;  // end of our section
    if (p.kind != Kind::kBlank) loc.lastNonBlank = i;
    if (p.kind == Kind::kKey && !loc.key && SameName(p.name, key)) {
      loc.key = i;
      loc.keyAsWritten = p.name;
      loc.value = p.value;
    }
  }
  return loc;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

const Bytes kCrLf = {'\r', '\n'};

}  // namespace

std::string ReadIniItem(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& defaultValue) {
  std::vector<Line> lines = SplitLines(ReadWholeFile(path));
  Location loc = Find(lines, TrimSpaces(section), TrimSpaces(key));
  return loc.key ? loc.value : defaultValue;
}

bool WriteIniItem(const std::string& path, const std::string& section, const std::string& key,
                  const std::string& value) {
  return WriteIniItems(path, section, {{key, value}});
}

bool WriteIniItems(const std::string& path, const std::string& section, const std::vector<IniItem>& items) {
  if (section.empty() || HasLineBreak(section) || section.find(']') != std::string::npos) return false;
  std::string trimmedSection = TrimSpaces(section);
  if (trimmedSection.empty()) return false;
  for (const IniItem& item : items) {
    if (item.key.empty() || HasLineBreak(item.key) || HasLineBreak(item.value) ||
        item.key.find('=') != std::string::npos)
      return false;
    std::string trimmedKey = TrimSpaces(item.key);
    if (trimmedKey.empty() || trimmedKey[0] == '[' || trimmedKey[0] == ';') return false;
  }

  Bytes old = ReadWholeFile(path);
  struct stat st;
  if (old.empty() && ::stat(path.c_str(), &st) == 0 && st.st_size > 0) return false;  // unreadable

  std::vector<Line> lines = SplitLines(old);
  std::size_t added = 0;
  for (const IniItem& item : items) {
    const std::string trimmedKey = TrimSpaces(item.key);
    added += item.key.size() + item.value.size() + section.size() + 8;
    Location loc = Find(lines, trimmedSection, trimmedKey);
    if (loc.key) {
      lines[*loc.key].content = ToBytes(loc.keyAsWritten + "=" + item.value);
    } else if (loc.section) {
      Line& after = lines[loc.lastNonBlank];
      if (after.end.empty()) after.end = kCrLf;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(loc.lastNonBlank) + 1,
                   Line{ToBytes(trimmedKey + "=" + item.value), kCrLf});
    } else {
      if (!lines.empty() && lines.back().end.empty()) lines.back().end = kCrLf;
      lines.push_back({ToBytes("[" + trimmedSection + "]"), kCrLf});
      lines.push_back({ToBytes(trimmedKey + "=" + item.value), kCrLf});
    }
  }

  Bytes out;
  out.reserve(old.size() + added);
  for (const Line& line : lines) {
    out.insert(out.end(), line.content.begin(), line.content.end());
    out.insert(out.end(), line.end.begin(), line.end.end());
  }
  return WriteWholeFile(path, out);
}

}  // namespace platform
