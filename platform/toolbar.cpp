/*
 * Turns a ToolbarDesign into one widget of child controls. Create copies the records, cuts each
 * button's picture out of the image strip and makes one child per record: a plain button, a
 * drop-down button, or a sunken vertical line for a separator. It then hands the Bar to Attach.
 * The Bar keeps one Slot per record, in record order, and Arrange places the slots in rows on each
 * resize. Clicks reach ButtonClicked and DropDownClicked with the record's number, and
 * recordWidget and DropDownPoint find a record again through the Bar held in widget_.
 */
#include "platform/toolbar.h"

#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <algorithm>

namespace platform {
namespace {

// Serves both separator records and a row break that has to stay on the last row.
QFrame* NewSeparatorLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// The drop-down button: its arrow reports to the toolbar instead of showing a menu. The button keeps
// an empty menu only so that the style draws the arrow part.
class Toolbar::DropDownButton : public QToolButton {
 public:
  // MenuButtonPopup with a menu set makes the style reserve and draw the arrow part;
  // mousePressEvent below takes the presses there, so the empty menu never opens.
  DropDownButton(QWidget* parent, std::function<void()> arrowPressed)
      : QToolButton(parent), arrowPressed_(std::move(arrowPressed)), menu_(this) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(&menu_);
  }
  // The style's own rectangle for the arrow part, in the button's coordinates. Both the hit test
  // and DropDownPoint use it, so they match what is drawn.
  QRect ArrowRect() {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
  }

 protected:
  // A left press inside the arrow is accepted and never reaches QToolButton, which would pop up
  // the menu. Presses on the face take the normal path, so clicked still fires for them.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && ArrowRect().contains(event->position().toPoint())) {
      event->accept();
      if (arrowPressed_) arrowPressed_();
      return;
    }
    QToolButton::mousePressEvent(event);
  }

 private:
  std::function<void()> arrowPressed_;
  QMenu menu_;
};

// The toolbar's widget: lays its records out in rows whenever its size changes.
class Toolbar::Bar : public QWidget {
 public:
  // One per record, in record order, so a record's number indexes places directly.
  struct Slot {
    QWidget* widget = nullptr;
    int width = 0;
    bool lineBreak = false;
    QFrame* breakLine = nullptr;  // the separator shown where a break cannot start a new row
  };
  std::vector<Slot> places;

  // Example: a height of 50 gives rows = max(1, 49/24) = 2 and top = (min(50, 25) - 22)/2 = 1. A
  // height of 22 gives 1 row and top 0. Nothing stops x from running past the bar's width.
  void Arrange() {
    // Rows that the height holds; the first row is centred in a unit one row high.
    const int rows = std::max(1, (height() - 1) / kRowPitch);
    const int top = std::max(0, (std::min(height(), kRowPitch + 1) - kButtonHeight) / 2);
    int row = 0, x = 0;
    for (Slot& slot : places) {
      slot.widget->setGeometry(x, top + row * kRowPitch, slot.width, kButtonHeight);
      x += slot.width;
      // A break with no breakLine (the last record) changes nothing.
      if (!slot.lineBreak || !slot.breakLine) continue;
      if (row + 1 < rows) {
        slot.breakLine->hide();
        ++row;
        x = 0;
      } else {
        slot.breakLine->setGeometry(x, top + row * kRowPitch, kSeparatorWidth, kButtonHeight);
        slot.breakLine->show();
        x += kSeparatorWidth;
      }
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Arrange();
  }
};

// The widget is built and filled first, then attached. When Attach fails, the Bar and all its
// children are gone.
void Toolbar::Create(Window& window, const ToolbarDesign& design) {
  records_ = design.records;
  auto* bar = new Bar;
  if (design.backColor != kDefaultColor) {
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(design.backColor & 0xFFFFFF));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
  }
  QPixmap strip;
  if (!design.images.empty()) {
    strip.loadFromData(reinterpret_cast<const uchar*>(design.images.data()), static_cast<uint>(design.images.size()));
  }
  // Example: a strip 160 pixels wide with imageWidth 16 gives 10 slots, images 0 to 9. A zero
  // imageWidth, or a picture that fails to load (width 0), gives no slots and so no icons.
  const int slotsInStrip = design.imageWidth > 0 ? strip.width() / design.imageWidth : 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    const ToolbarRecord& record = records_[i];
    const int index = static_cast<int>(i);
    Bar::Slot slot;
    slot.lineBreak = record.lineBreak;
    if (record.kind == ToolbarRecord::Kind::Separator) {
      slot.widget = NewSeparatorLine(bar);
      slot.width = kSeparatorWidth;
    } else {
      QToolButton* button = nullptr;
      if (record.kind == ToolbarRecord::Kind::DropDown) {
        // The lambda reads DropDownClicked at press time, so the handler may be set after Create.
        button = new DropDownButton(bar, [this, index] {
          if (DropDownClicked) DropDownClicked(index);
        });
        slot.width = kButtonWidth + kArrowWidth;
      } else {
        button = new QToolButton(bar);
        slot.width = kButtonWidth;
      }
      button->setAutoRaise(true);
      button->setFocusPolicy(Qt::NoFocus);  // a click leaves the keyboard focus in the editor
      button->setIconSize(QSize(design.imageWidth, design.imageHeight));
      // Slot 3 with imageWidth 16 is copied from x = 48. An image of -1 or past the strip leaves
      // the button without an icon.
      if (record.image >= 0 && record.image < slotsInStrip) {
        button->setIcon(QIcon(strip.copy(record.image * design.imageWidth, 0, design.imageWidth, design.imageHeight)));
      }
      const QString text = QString::fromStdString(record.text);
      button->setToolTip(text);
      button->setAccessibleName(text);
      // context() is the unit's Events object, so the connection ends when the unit is destroyed.
      QObject::connect(button, &QToolButton::clicked, context(), [this, index] {
        if (ButtonClicked) ButtonClicked(index);
      });
      slot.widget = button;
    }
    // A break line is made only when another record follows, so a break on the last record has no
    // line to show.
    if (record.lineBreak && i + 1 < records_.size()) {
      slot.breakLine = NewSeparatorLine(bar);
      slot.breakLine->hide();
    }
    bar->places.push_back(slot);
  }
  // On failure Attach has already deleted the bar, so nothing may touch it afterwards.
  if (!Attach(window, bar, design.place, design.visible, {})) return;
  // Lays the records out at the size Attach gave, without waiting for a resize event.
  bar->Arrange();
}

// nullptr before Create, after the widget is gone, or for a number out of range.
QWidget* Toolbar::recordWidget(int index) const {
  auto* bar = dynamic_cast<Bar*>(widget_.data());
  if (!bar || index < 0 || index >= static_cast<int>(bar->places.size())) return nullptr;
  return bar->places[static_cast<size_t>(index)].widget;
}

// A default QPoint for any record that is not a drop-down button.
QPoint Toolbar::DropDownPoint(int index) const {
  auto* button = dynamic_cast<DropDownButton*>(recordWidget(index));
  if (!button) return {};
  return button->ArrowRect().center();
}

}  // namespace platform
