/*
 * Tests the INI routines: reading one value by section and key with a default, and writing one
 * value while keeping every other byte of the file. Test texts are UTF-8; PutText stores them as
 * the file's GB18030 bytes and FileText decodes them back, so expectations can be written as text
 * or compared as raw bytes. Each test works in a TempFolder of its own. The cases pin down the
 * parsing rules: names without regard to case, the first match counting, CR, LF or CRLF line ends,
 * and GB18030 characters whose second byte is a bracket. Writes that would not read back as given
 * are refused and leave the file as it was.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_folder.h"

using platform::Bytes;

namespace {

// Texts in these tests are UTF-8; the file holds their GB18030 bytes.
void PutText(const std::string& path, std::string_view text) {
  // A fatal assertion in a void helper returns only from the helper, so the calling test goes on
  // and its later checks fail instead.
  ASSERT_TRUE(platform::WriteWholeFile(path, platform::ToBytes(text)));
}
// Decodes the file's GB18030 bytes to UTF-8 so that whole-file expectations can be written as
// plain text.
std::string FileText(const std::string& path) { return platform::ToText(platform::ReadWholeFile(path)); }

// 乚 is 81 5D and 乕 is 81 5B in GB18030: their second bytes are "]" and "[".
const char kSample[] =
    "; Skin settings\r\n"
    "1=before any section\r\n"
    "[history]\r\n"
    "1=33023\r\n"
    "2=/home/user/图片/背景.jpg\r\n"
    "3=缩放\r\n"
    "  Spaced Key  =   spaced value  \r\n"
    "quoted=\"  in quotes  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "noequals\r\n"
    ";comment=not a key\r\n"
    "eq=a=b\r\n"
    "\r\n"
    "[ Other ]   trailing text\r\n"
    "1=other section\r\n"
    "[乚乕]\n"
    "k=lf line\n"
    "[cr]\r"
    "k=cr line\r"
    "[history]\r\n"
    "later=second history section\r\n"
    "[last]\r\n"
    "k=no line end";

}  // namespace

TEST(Ini, ReadIniItem) {
  testsupport::TempFolder t;
  const std::string path = t.file("Skin.ini");
  PutText(path, kSample);
  // Every case reads the same file, so one sample covers them all: for example "  Spaced Key  =
  // spaced value  " answers "spaced key" with "spaced value  ".
  struct Case {
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
  } cases[] = {
      {"history", "1", "0", "33023"},
      {"HISTORY", "1", "0", "33023"},                       // sections without regard to case
      {"history", "2", "0", "/home/user/图片/背景.jpg"},
      {"history", "3", "0", "缩放"},
      {"history", "spaced key", "", "spaced value  "},       // keys without regard to case and trimmed;
                                                            // blanks before the value go, after it stay
      {"history", "quoted", "", "  in quotes  "},           // matching quotes removed, inside kept
      {"history", "single", "", "x"},
      {"history", "half", "", "\"open"},                    // unmatched quote stays
      {"history", "empty", "0", ""},                        // present but empty: not the default
      {"history", "dup", "", "first"},                      // first occurrence counts
      {"history", "noequals", "d", "d"},                    // no "=": no key
      {"history", ";comment", "d", "d"},
      {"history", "eq", "", "a=b"},                         // split at the first "="
      {"history", "missing", "0", "0"},
      {"history", "missing", "", ""},
      {"history", "later", "d", "d"},                       // only the first section of a name counts
      {"other", "1", "", "other section"},                  // "[ Other ]": name trimmed, rest ignored
      {"乚乕", "k", "", "lf line"},                           // "]" and "[" bytes inside characters
      {"cr", "k", "", "cr line"},
      {"last", "k", "", "no line end"},
      {"nosection", "1", "0", "0"},
      {"", "1", "0", "0"},                                  // keys before the first section belong to none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.section << "] " << c.key);
    EXPECT_EQ(platform::ReadIniItem(path, c.section, c.key, c.defaultValue), c.expected);
  }
  // Without a default argument a missing key gives the empty string, as does a missing file below.
  EXPECT_EQ(platform::ReadIniItem(path, "history", "missing"), "");  // no default given
  EXPECT_EQ(platform::ReadIniItem(t.file("missing.ini"), "history", "1", "0"), "0");
  EXPECT_EQ(platform::ReadIniItem(t.file("missing.ini"), "history", "1"), "");
  // The folder path itself must give the default, as a missing file does.
  EXPECT_EQ(platform::ReadIniItem(t.path(), "history", "1", "0"), "0");  // a folder is no file
}

TEST(Ini, WriteIniItemChangesOnePlaceAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"missing file is created", nullptr, "history", "1", "33023", "[history]\r\n1=33023\r\n"},
      {"empty file", "", "history", "3", "缩放", "[history]\r\n3=缩放\r\n"},
      {"existing key replaced",
       "[history]\r\n1=33023\r\n2=C:\\a.jpg\r\n3=缩放\r\n", "history", "2", "/home/u/b.jpg",
       "[history]\r\n1=33023\r\n2=/home/u/b.jpg\r\n3=缩放\r\n"},
      {"other sections, comments, odd lines and line ends kept",
       "; top\n[a]\nx = 1 \n  ; note\r\n[History]\r\n 1 = 7 \r\nodd line\r\n\r\n[b]\ry=2\r", "history", "1", "8",
       "; top\n[a]\nx = 1 \n  ; note\r\n[History]\r\n1=8\r\nodd line\r\n\r\n[b]\ry=2\r"},
      {"key spelled as in the file, its own line end kept",
       "[HISTORY]\nKey=old\nz=1\n", "history", "key", "new", "[HISTORY]\nKey=new\nz=1\n"},
      {"new key after the section's last non-blank line",
       "[history]\r\n1=33023\r\n; end of history\r\n\r\n\r\n[other]\r\nk=v\r\n", "history", "3", "平铺",
       "[history]\r\n1=33023\r\n; end of history\r\n3=平铺\r\n\r\n\r\n[other]\r\nk=v\r\n"},
      {"new key in the last section without a final line end", "[history]\r\n1=33023", "history", "2", "x",
       "[history]\r\n1=33023\r\n2=x\r\n"},
      {"new key in an empty section", "[history]\r\n[other]\r\n", "history", "1", "0",
       "[history]\r\n1=0\r\n[other]\r\n"},
      {"new section appended without a blank line", "[App1]\r\nkey1=string1\r\n", "App2", "key2", "string2",
       "[App1]\r\nkey1=string1\r\n[App2]\r\nkey2=string2\r\n"},
      {"appended after a last line without line end", "[a]\r\nk=v", "history", "1", "2",
       "[a]\r\nk=v\r\n[history]\r\n1=2\r\n"},
      {"same-named key before any section untouched", "1=stray\r\n", "history", "1", "5",
       "1=stray\r\n[history]\r\n1=5\r\n"},
      {"first of two sections of a name", "[h]\r\nk=1\r\n[x]\r\n[h]\r\nk=2\r\n", "H", "k", "3",
       "[h]\r\nk=3\r\n[x]\r\n[h]\r\nk=2\r\n"},
      {"empty value", "[history]\r\n2=x\r\n", "history", "2", "", "[history]\r\n2=\r\n"},
      {"blanks around the value written as given", "", "s", "k", "  a  ", "[s]\r\nk=  a  \r\n"},
      {"section name with [ and ] bytes inside characters", "[乚乕]\r\nk=1\r\n", "乚乕", "k", "2",
       "[乚乕]\r\nk=2\r\n"},
      {"character beyond GBK", "", "history", "2", "/图/😀.jpg", "[history]\r\n2=/图/😀.jpg\r\n"},
  };
  // A fresh folder for each case, so a nullptr before means that no file exists at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder t;
    const std::string path = t.file("Skin.ini");
    if (c.before) PutText(path, c.before);
    EXPECT_TRUE(platform::WriteIniItem(path, c.section, c.key, c.value));
    // Compared as bytes, so line ends, blank lines and where a new line goes must all match
    // exactly; e.g. 3=平铺 goes right after "; end of history", before the two blank lines.
    EXPECT_EQ(platform::ReadWholeFile(path), platform::ToBytes(c.after));
  }
}

TEST(Ini, WrittenValuesReadBack) {
  testsupport::TempFolder t;
  const std::string path = t.file("Skin.ini");
  PutText(path, "[history]\r\n1=33023\r\n2=/x/default.jpg\r\n3=缩放\r\n");
  struct Case {
    const char* key;
    const char* value;
    const char* readBack;
  } cases[] = {
      {"1", "16711680", "16711680"}, {"2", "/home/用户/背景 图片.png", "/home/用户/背景 图片.png"},
      {"3", "居中", "居中"},          {"3", "", ""},
      {"3", "缩放 ", "缩放 "},        // a blank at the end reads back: another text than 缩放
      {"5", "  左上", "左上"},         // blanks before the value do not
      {"4", "\"quoted\"", "quoted"},
  };
  // All keys are written in turn to one file, so the final check sees key 3 rewritten three times
  // in place and then keys 5 and 4 appended in that order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(platform::WriteIniItem(path, "history", c.key, c.value));
    EXPECT_EQ(platform::ReadIniItem(path, "history", c.key, "0"), c.readBack);
  }
  // The file keeps "  左上" and the quotes as written, although reads drop them: for leading blanks
  // and surrounding quotes, reading does not undo writing.
  EXPECT_EQ(FileText(path),
            "[history]\r\n1=16711680\r\n2=/home/用户/背景 图片.png\r\n3=缩放 \r\n5=  左上\r\n4=\"quoted\"\r\n");
}

TEST(Ini, NewFileIsGb18030WithCrLfAndNoByteOrderMark) {
  testsupport::TempFolder t;
  const std::string path = t.file("Skin.ini");
  ASSERT_TRUE(platform::WriteIniItem(path, "history", "3", "缩放"));
  const std::string expected = "[history]\r\n3=\xCB\xF5\xB7\xC5\r\n";  // bytes from iconv
  EXPECT_EQ(platform::ReadWholeFile(path), Bytes(expected.begin(), expected.end()));
}

TEST(Ini, WritesThatWouldNotReadBackAreRefusedAndLeaveTheFile) {
  testsupport::TempFolder t;
  const std::string path = t.file("Skin.ini");
  const std::string before = "[history]\r\n1=33023\r\n";
  PutText(path, before);
  // Refused here: line breaks in a value or a name, keys holding "=" or starting with ";" or "[",
  // a "]" in a section name, and names that are empty or only blanks.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"history", "1", "a\r\n[evil]\r\nx=1"}, {"history", "1", "a\nb"}, {"history", "k=v", "1"},
      {"his]tory", "1", "1"},                 {"history", "", "1"},     {"", "1", "1"},
      {"history", ";1", "1"},                 {"history", "[1]", "1"},  {"his\ntory", "1", "1"},
      {"history", "1\r", "1"},                {"  ", "1", "1"},         {"history", "  ", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(platform::WriteIniItem(path, c.section, c.key, c.value)) << c.section << " " << c.key;
    // After each refused write the file still reads back as it did before.
    EXPECT_EQ(FileText(path), before);
  }
  // A path in a missing folder and a path that is a folder both make the write fail.
  EXPECT_FALSE(platform::WriteIniItem(t.file("no folder/Skin.ini"), "history", "1", "1"));
  EXPECT_FALSE(platform::WriteIniItem(t.path(), "history", "1", "1"));  // a folder
}
