/*
 * A push button paints the colour as a framed bar with a small arrow, and a click opens the common
 * colour dialog. The picker keeps the colour in color_, limited to its low 24 bits, and ShowColor
 * copies it into the button and repaints. ChooseColor starts the dialog on the current colour, and
 * a confirmed choice is stored and raises ColorChanged.
 */
#include "platform/color_picker.h"

#include <QPainter>
#include <QPolygon>
#include <QPushButton>

namespace platform {
namespace {

// A push button whose face shows the colour as a framed bar, with a small arrow at the right that says
// a click offers other colours.
class ColorBox : public QPushButton {
 public:
  QColor color;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    QPainter p(this);
    const int arrowRoom = 14;
    // The bar is inset 4 pixels on each side and leaves arrowRoom at the right; on a 100 x 24
    // button it spans x 4 to 81 and y 4 to 19.
    const QRect bar = rect().adjusted(4, 4, -4 - arrowRoom, -4);
    p.fillRect(bar, color);
    p.setPen(QColor(0x70, 0x70, 0x78));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    // The arrow is centred in the arrow room: on that 100-pixel button, cx = 100 - 4 - 7 = 89.
    const int cx = width() - 4 - arrowRoom / 2, cy = height() / 2;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::ButtonText));
    p.drawPolygon(QPolygon({QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 3)}));
  }
};

}  // namespace

void ColorPicker::Create(Window& window, const ColorPickerDesign& design) {
  color_ = design.color & 0xFFFFFF;
  auto* box = new ColorBox;
  // When Attach fails, the click is never connected and the colour is only kept in color_.
  if (!Attach(window, box, design.place, design.visible, FontDesign{})) return;
  ShowColor();
  QObject::connect(box, &QPushButton::clicked, context(), [this] { ChooseColor(); });
}

void ColorPicker::SetColor(Rgb color) {
  color_ = color & 0xFFFFFF;
  ShowColor();
}

void ColorPicker::ChooseColor() {
  dialog_.kind = CommonDialog::Kind::Color;
  dialog_.color = color_;
  if (!ShowCommonDialog(dialog_)) return;
  SetColor(dialog_.color);
  if (ColorChanged) ColorChanged();
}

void ColorPicker::ShowColor() {
  // There is nothing to repaint when Attach failed and no box is held.
  auto* box = dynamic_cast<ColorBox*>(widget_.data());
  if (!box) return;
  box->color = QColor::fromRgb(color_);
  box->update();
}

}  // namespace platform
