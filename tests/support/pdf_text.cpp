/*
 * Reads a PDF back as text by running poppler's pdftotext and pdfinfo as child processes and
 * parsing their output. The text is split into pages at form feeds and each page into lines, and
 * the page size is taken from pdfinfo's "Page size:" line.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testsupport {
namespace {

// Gives the program's standard output, or nothing if it fails to start, runs longer than a minute,
// crashes or exits with a nonzero code.
std::optional<std::string> Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return std::nullopt;
  }
  return process.readAllStandardOutput().toStdString();
}

// Splits at '\n' without keeping it, so a trailing newline adds no empty line but an inner blank
// line gives "": "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool HavePdfTools() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

std::optional<PdfContent> ReadPdf(const std::string& path) {
  const QString file = QString::fromStdString(path);
  // pdftotext ends every page with a form feed.
  const std::optional<std::string> text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
  const std::optional<std::string> info = Run(QStringLiteral("pdfinfo"), {file});
  if (!text || !info) return std::nullopt;
  PdfContent content;
  std::string::size_type start = 0;
  // Only text followed by a form feed becomes a page; anything after the last one is not added.
  for (std::string::size_type feed = text->find('\f'); feed != std::string::npos; feed = text->find('\f', start)) {
    content.pages.push_back(Lines(text->substr(start, feed - start)));
    start = feed + 1;
  }
  for (const std::string& line : Lines(*info)) {
    if (line.rfind("Page size:", 0) == 0) {
      // Skips the spaces after the ten-character label, and gives an empty value when nothing else
      // follows.
      const std::string::size_type value = line.find_first_not_of(' ', 10);
      content.pageSize = value == std::string::npos ? "" : line.substr(value);
    }
  }
  return content;
}

std::string WithoutWhitespace(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') out += c;
  }
  return out;
}

}  // namespace testsupport
