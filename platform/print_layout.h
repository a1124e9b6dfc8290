// Plain text laid out on printed pages, as a PDF document that a print service takes as a job.
//
// The text is set in one font of fixed pitch that also has Chinese characters (other characters fall
// back to any font that has them), exactly as written: markup, spaces and tabs are kept, every line
// break starts a new line, and a line wider than the page is wrapped at a space where it has one and
// anywhere else otherwise, so no character is cut off. Pages break between lines. Nothing is added to
// the text (no header, no page number).
#pragma once
#include <string>

#include <QPageSize>

#include "jet/status.h"
#include "platform/bytes.h"

namespace platform {

struct PrintPageSetup {
  QPageSize pageSize{QPageSize::A4};
  double marginMillimetres = 15;
  double fontPoints = 10;
};

// The text laid out on as many pages as it needs (one empty page for an empty text), as a PDF whose
// document title is `title`. Fails only when Qt cannot write the document.
jet::Result<Bytes> LayOutPlainText(const std::string& text, const std::string& title,
                                   const PrintPageSetup& setup = {});

}  // namespace platform
