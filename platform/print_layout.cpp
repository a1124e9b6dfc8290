#include "platform/print_layout.h"

#include <QBuffer>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace platform {
namespace {

// Print resolution of the laid-out pages: fine enough that the font's metrics at this size match the
// printed shapes.
constexpr int kDotsPerInch = 300;

// Fixed pitch with Chinese first: WenQuanYi Micro Hei Mono (Debian fonts-wqy-microhei) has both;
// the others are fixed-pitch fonts found on most systems, for a system without it.
QFont PrintFont(double points) {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(points);
  return font;
}

// QTextLayout's work grows faster than the length of what it lays out: a source line of a megabyte (a
// picture pasted into the entry as data) would take most of a minute. A long line is laid out in pieces
// of at most this many characters, each cut after its last space where it has one. A piece is many
// times wider than the paper, so a cut only decides where one printed line of it ends.
constexpr qsizetype kPieceLength = 2000;

QStringList Pieces(const QString& line) {
  QStringList pieces;
  qsizetype start = 0;
  while (line.size() - start > kPieceLength) {
    qsizetype cut = line.lastIndexOf(QLatin1Char(' '), start + kPieceLength - 1) + 1;
    if (cut <= start) {
      cut = start + kPieceLength;
      if (line.at(cut - 1).isHighSurrogate()) --cut;  // a character beyond the BMP stays whole
    }
    pieces << line.mid(start, cut - start);
    start = cut;
  }
  pieces << line.mid(start);
  return pieces;
}

// Carriage returns end lines too (Windows-style and old Mac text), so "\r\n" and a lone "\r" become
// "\n" and no stray character is printed.
QString NormaliseLineEnds(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace

jet::Result<Bytes> LayOutPlainText(const std::string& text, const std::string& title,
                                   const PrintPageSetup& setup) {
  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly)) return jet::Status::IoError("lay out the printed pages: no buffer");
    QPdfWriter writer(&buffer);
    writer.setResolution(kDotsPerInch);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("岚笺日记本"));
    const double m = setup.marginMillimetres;
    if (!writer.setPageLayout(QPageLayout(setup.pageSize, QPageLayout::Portrait, QMarginsF(m, m, m, m),
                                          QPageLayout::Millimeter))) {
      return jet::Status::InvalidArgument("lay out the printed pages: the margins do not fit the paper");
    }
    // The painter's origin is the top left of the printable area inside the margins.
    const double pageWidth = writer.width();
    const double pageHeight = writer.height();
    QPainter painter;
    if (!painter.begin(&writer)) return jet::Status::IoError("lay out the printed pages: Qt cannot paint a PDF");

    const QFont font = PrintFont(setup.fontPoints);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each source line (or piece of one) is laid out on its own and its lines are placed one below the
    // other; a line that does not fit below the last one on the page starts the next page. Only what lies on a page is
    // drawn on it, so every character is in the document exactly once.
    double y = 0;
    QStringList pieces;
    for (const QString& sourceLine : NormaliseLineEnds(text).split(QLatin1Char('\n'))) pieces << Pieces(sourceLine);
    for (const QString& piece : pieces) {
      QTextLayout layout(piece, font, &writer);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(pageWidth);
        line.setLeadingIncluded(true);
      }
      layout.endLayout();
      for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (y > 0 && y + line.height() > pageHeight) {
          if (!writer.newPage()) return jet::Status::IoError("lay out the printed pages: Qt cannot add a page");
          y = 0;
        }
        // draw() places the line at its own position within the layout, counted from the given point.
        line.draw(&painter, QPointF(0, y - line.y()));
        y += line.height();
      }
    }
    painter.end();
  }
  if (pdf.isEmpty()) return jet::Status::IoError("lay out the printed pages: Qt wrote no document");
  return Bytes(pdf.begin(), pdf.end());
}

}  // namespace platform
