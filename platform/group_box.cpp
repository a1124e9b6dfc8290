/*
 * Builds a titled group box with a thin rounded grey border, adding a background colour to its
 * style sheet only when the design gives one other than the default.
 */
#include "platform/group_box.h"

#include <QGroupBox>

namespace platform {

void GroupBox::Create(Window& window, const GroupBoxDesign& design) {
  auto* box = new QGroupBox(QString::fromStdString(design.title));
  QString css = QStringLiteral("QGroupBox { border: 1px solid #D4D4DC; border-radius: 3px;");
  if (design.backColor != kDefaultColor) {
    // Only the low 24 bits are written, as six zero-padded hex digits: 0x1234 becomes "#001234".
    css += QStringLiteral(" background: #%1;").arg(design.backColor & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  }
  css += QStringLiteral(" }");
  box->setStyleSheet(css);
  Attach(window, box, design.place, design.visible, design.font);
}

}  // namespace platform
