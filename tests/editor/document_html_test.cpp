// The toolbar's edits of a document's HTML text: the flash tag with its path escaped, where the body's
// content starts whatever the tags' case, and the character set an exported document declares.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "editor/document_html.h"

namespace {

// Pins both halves byte for byte. The start half ends with the opening quote of src, so a path
// placed between the halves becomes that attribute's value.
TEST(FlashTag, HalvesAreTheProgramsOwnTexts) {
  EXPECT_STREQ(editor::kFlashTagStart, "<embed src=\"");
  EXPECT_EQ(std::strlen(editor::kFlashTagStart), 12u);
  EXPECT_EQ(std::strlen(editor::kFlashTagEnd), 119u);
  EXPECT_STREQ(editor::kFlashTagEnd,
               "\"; width=\"300\" height=\"200\" quality=\"high\" wmode=\"transparent\" align=\"right\" "
               "style=\"position: absolute; left:0; top:0\">");
}

// FlashTag turns ", <, > and & into entities. An apostrophe stays, since the value is
// double-quoted. Non-ASCII text passes unchanged, and an empty path gives an empty src. For
// example, /tmp/<b>&c>.swf becomes /tmp/&lt;b&gt;&amp;c&gt;.swf.
TEST(FlashTag, ThePathIsAnAttributeValue) {
  const std::string end = editor::kFlashTagEnd;
  struct Case {
    const char* name;
    std::string path;
    std::string src;  // what stands between the halves
  };
  const std::vector<Case> cases = {
      {"ordinary", "/home/user/movies/clock.swf", "/home/user/movies/clock.swf"},
      {"quotes", "/tmp/a\" onload=\"x\".swf", "/tmp/a&quot; onload=&quot;x&quot;.swf"},
      {"markup and ampersand", "/tmp/<b>&c>.swf", "/tmp/&lt;b&gt;&amp;c&gt;.swf"},
      {"Chinese", "/home/岚笺/我的动画 01.swf", "/home/岚笺/我的动画 01.swf"},
      {"apostrophe stays", "/tmp/it's.swf", "/tmp/it's.swf"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(editor::FlashTag(c.path), "<embed src=\"" + c.src + end);
  }
}

// BodyContentStart returns an offset just past the body start tag, matched in any case. It skips a
// '>' inside a quoted value, and ignores body text inside comments and style blocks. Without a
// body tag it falls back to after head, then after the html start tag, then after a doctype.
// Otherwise it returns 0, which also covers an unclosed tag.
TEST(BodyContentStart, BehindTheBodyStartTagInAnyCase) {
  struct Case {
    const char* name;
    std::string html;
    std::string before;  // the text before the place found
  };
  const std::vector<Case> cases = {
      {"the control's form", "<html><head></head><body><p>x</p></body></html>", "<html><head></head><body>"},
      {"capitals", "<HTML><HEAD></HEAD><BODY><P>x</P></BODY></HTML>", "<HTML><HEAD></HEAD><BODY>"},
      {"mixed case with attributes", "<html><Body class=\"a\" style='color: red'>x", "<html><Body class=\"a\" style='color: red'>"},
      {"a quoted '>' in an attribute", "<body title=\"a>b\">x", "<body title=\"a>b\">"},
      {"after a commented-out body", "<!-- <body> --><html><body>x", "<!-- <body> --><html><body>"},
      {"after a style that names it", "<head><style>p{} /* <body> */</style></head><body>x",
       "<head><style>p{} /* <body> */</style></head><body>"},
      {"not a longer name", "<html><bodyx><body>x", "<html><bodyx><body>"},
      {"no body: behind the head", "<html><head><title>t</title></head><p>x</p>", "<html><head><title>t</title></head>"},
      {"no body or head: behind html", "<html lang=\"zh\"><p>x</p>", "<html lang=\"zh\">"},
      {"only a document type", "<!DOCTYPE html><p>x</p>", "<!DOCTYPE html>"},
      {"a fragment", "<p>x</p>", ""},
      {"the empty document", "", ""},
      {"a less-than sign in text", "a < b <body>x", "a < b <body>"},
      {"an unclosed tag", "<p>x<body", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The offset is a length: taking that many bytes must give exactly the text before the body's
    // content.
    EXPECT_EQ(c.html.substr(0, editor::BodyContentStart(c.html)), c.before);
  }
}

// WithCharsetDeclared removes any existing charset declaration, whether a charset attribute or an
// http-equiv content-type in any case. It puts one lower-case http-equiv meta first inside head,
// keeping other meta tags. With no head it goes after the html start tag, then after a doctype,
// else at the very front. Escaped text in the body is left alone.
TEST(WithCharsetDeclared, OneDeclarationFirstInTheHead) {
  const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb18030\">";
  struct Case {
    const char* name;
    std::string html;
    std::string declared;
  };
  const std::vector<Case> cases = {
      {"the control's form", "<html><head></head><body><p>日记</p></body></html>",
       "<html><head>" + meta + "</head><body><p>日记</p></body></html>"},
      {"a head with content", "<html><head><title>t</title></head><body>x</body></html>",
       "<html><head>" + meta + "<title>t</title></head><body>x</body></html>"},
      {"a charset attribute replaced", "<html><head><meta charset=\"utf-8\"><title>t</title></head><body>x</body></html>",
       "<html><head>" + meta + "<title>t</title></head><body>x</body></html>"},
      {"an http-equiv declaration replaced, other meta kept",
       "<HTML><HEAD><META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=gb2312\"><meta name=\"charset-note\" "
       "content=\"charset\"></HEAD><BODY>x</BODY></HTML>",
       "<HTML><HEAD>" + meta + "<meta name=\"charset-note\" content=\"charset\"></HEAD><BODY>x</BODY></HTML>"},
      {"no head", "<html><body>x</body></html>", "<html>" + meta + "<body>x</body></html>"},
      {"a document type and no html tag", "<!DOCTYPE html><p>x</p>", "<!DOCTYPE html>" + meta + "<p>x</p>"},
      {"a fragment", "<p>x</p>", meta + "<p>x</p>"},
      {"the empty document", "", meta},
      {"text that names a meta stays", "<html><head></head><body>&lt;meta charset=\"x\"&gt;</body></html>",
       "<html><head>" + meta + "</head><body>&lt;meta charset=\"x\"&gt;</body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The charset name given here is what appears after charset= in the declaration.
    EXPECT_EQ(editor::WithCharsetDeclared(c.html, "gb18030"), c.declared);
  }
}

}  // namespace
