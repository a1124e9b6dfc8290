// Plain text laid out on pages, read back as a person reads the printed pages (pdftotext): every
// character in its order, tags as text, long lines wrapped within the paper, pages broken.
#include <QString>
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <string>

#include "platform/print_layout.h"
#include "support/pdf_text.h"
#include "support/temp_folder.h"

namespace {

using testsupport::PdfContent;
using testsupport::WithoutWhitespace;

// Characters, not bytes: a Chinese character is one.
size_t Characters(const std::string& text) { return static_cast<size_t>(QString::fromStdString(text).size()); }

class PrintLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
  }
  // Lays the text out and reads the pages back.
  PdfContent Print(const std::string& text, const platform::PrintPageSetup& setup = {}) {
    const jet::Result<platform::Bytes> pdf = platform::LayOutPlainText(text, "测试", setup);
    EXPECT_TRUE(pdf.ok()) << pdf.status().ToString();
    if (!pdf.ok()) return {};
    const std::string path = folder.file("out.pdf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()),
                                                static_cast<std::streamsize>(pdf->size()));
    std::optional<PdfContent> content = testsupport::ReadPdf(path);
    EXPECT_TRUE(content.has_value()) << "the layout is not a readable PDF";
    return content.value_or(PdfContent{});
  }
  static std::string AllText(const PdfContent& content) {
    std::string all;
    for (const auto& page : content.pages)
      for (const auto& line : page) all += line + "\n";
    return all;
  }
  static size_t LongestLine(const PdfContent& content) {
    size_t longest = 0;
    for (const auto& page : content.pages)
      for (const auto& line : page) longest = std::max(longest, Characters(line));
    return longest;
  }
  testsupport::TempFolder folder;
};

// An entry's HTML source: tags, Chinese, a paragraph far wider than the paper, indented lines.
std::string EntrySource(int paragraphs) {
  std::string html = "<html><head><title>日记</title></head>\n<body style=\"font-size: 12pt\">\n";
  for (int i = 0; i < paragraphs; ++i) {
    html += "  <p>第" + std::to_string(i) + "段：今天天气很好，我们去公园散步。";
    for (int w = 0; w < 30; ++w) html += " word" + std::to_string(w);
    html += "</p>\n";
  }
  return html + "</body></html>\n";
}

TEST_F(PrintLayout, EveryCharacterIsPrintedInOrderWithItsTags) {
  const std::string html = EntrySource(3);
  const PdfContent printed = Print(html);
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_EQ(WithoutWhitespace(AllText(printed)), WithoutWhitespace(html));
  EXPECT_NE(AllText(printed).find("<body style=\"font-size: 12pt\">"), std::string::npos);
  EXPECT_NE(AllText(printed).find("今天天气很好"), std::string::npos) << "Chinese is printed";
}

TEST_F(PrintLayout, LinesWiderThanThePaperAreWrappedWithNothingCutOff) {
  struct Case {
    const char* what;
    std::string line;
  };
  const Case cases[] = {
      {"words", [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "word" + std::to_string(i) + " ";
         return s;
       }()},
      {"no space anywhere", std::string(500, 'x') + "END"},
      {"Chinese without spaces", [] {
         std::string s;
         for (int i = 0; i < 120; ++i) s += "日记";
         return s + "完";
       }()},
      // Thousands of characters (a picture pasted as data) are laid out in pieces: none is lost or
      // doubled where one piece ends and the next begins.
      {"thousands of characters without a space", [] {
         std::string s;
         for (int i = 0; i < 900; ++i) s += std::to_string(i % 10) + "Ab/+";
         return s;
       }()},
      {"thousands of characters of words", [] {
         std::string s;
         for (int i = 0; i < 700; ++i) s += "w" + std::to_string(i) + " ";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    const PdfContent printed = Print("<p>\n" + c.line + "\n</p>");
    EXPECT_EQ(WithoutWhitespace(AllText(printed)), WithoutWhitespace("<p>" + c.line + "</p>")) << c.what;
    // A line of the paper holds far fewer characters than the source line.
    EXPECT_LT(LongestLine(printed), Characters(c.line) / 2) << c.what;
    EXPECT_GT(AllText(printed).size(), 0u);
  }
}

TEST_F(PrintLayout, ALongTextBreaksIntoPagesKeepingEveryLine) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "<li>line " + std::to_string(i) + "</li>\n";
  const PdfContent printed = Print(text);
  // About 55 lines fit a page of A4 in 10 point type with 15 mm margins.
  EXPECT_GE(printed.pages.size(), 4u);
  EXPECT_LE(printed.pages.size(), 8u);
  EXPECT_EQ(WithoutWhitespace(AllText(printed)), WithoutWhitespace(text));
  // Every page is used before the next one begins: none but the last is much shorter than the first.
  for (size_t p = 0; p + 1 < printed.pages.size(); ++p) {
    EXPECT_GE(printed.pages[p].size() + 2, printed.pages[0].size()) << "page " << p;
  }
  // The lines keep their order across the page breaks.
  EXPECT_EQ(printed.pages.front().front(), "<li>line 0</li>");
}

TEST_F(PrintLayout, LineEndsOfEveryKindStartNewLinesAndPrintNothingThemselves) {
  const PdfContent printed = Print("a1\r\nb2\rc3\nd4");
  ASSERT_EQ(printed.pages.size(), 1u);
  std::vector<std::string> lines;
  for (const auto& line : printed.pages[0])
    if (!line.empty()) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a1", "b2", "c3", "d4"}));
}

TEST_F(PrintLayout, AnEmptyTextIsOneEmptyPageOnTheGivenPaper) {
  struct Case {
    QPageSize::PageSizeId paper;
    std::string pdfinfoSize;
  };
  const Case cases[] = {{QPageSize::A4, "595 x 842 pts (A4)"}, {QPageSize::Letter, "612 x 792 pts (letter)"}};
  for (const Case& c : cases) {
    const PdfContent printed = Print("", {.pageSize = QPageSize(c.paper)});
    ASSERT_EQ(printed.pages.size(), 1u);
    EXPECT_EQ(WithoutWhitespace(AllText(printed)), "");
    EXPECT_EQ(printed.pageSize, c.pdfinfoSize);
  }
}

}  // namespace
