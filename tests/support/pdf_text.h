// Reading printed output back: the text of a PDF file and its pages, through poppler's pdftotext and
// pdfinfo (Debian poppler-utils), as a person would read the printed pages.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PdfContent {
  // The pages in order, each as its lines of text (a wrapped line gives several lines).
  std::vector<std::vector<std::string>> pages;
  // The page size as pdfinfo gives it: "612 x 792 pts (letter)".
  std::string pageSize;
};

// Whether pdftotext and pdfinfo can be run here.
bool HavePdfTools();
// The text of the PDF file; nothing when the tools fail on it (not a PDF, unreadable).
std::optional<PdfContent> ReadPdf(const std::string& path);
// The text with every space, tab and line break taken out: printed text compared with its source
// regardless of where the lines were wrapped.
std::string WithoutWhitespace(const std::string& text);

}  // namespace testsupport
