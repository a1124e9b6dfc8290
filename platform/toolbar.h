// Toolbar: a row of small picture buttons with tooltips, separators and drop-down buttons, as a window's
// unit. Its pictures come from one image list: a strip of images of one size side by side, each record
// naming its slot in the strip.
//
// Records are numbered from 0 in toolbar order, separators included; the events pass that number. A
// drop-down button has two parts: a click on its face raises ButtonClicked like any button, a press on
// its arrow raises DropDownClicked instead (the toolbar shows no menu of its own).
//
// A record may end its row (lineBreak): the records after it start a new row under it when the unit is
// tall enough for another row. A unit that holds fewer rows than its records ask for goes on along its
// last row instead, the break shown there as a separator, so that every record stays in reach.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QPoint>

#include "platform/bytes.h"
#include "platform/units.h"
#include "platform/window.h"

class QToolButton;

namespace platform {

struct ToolbarRecord {
  enum class Kind { Button, Separator, DropDown };
  Kind kind = Kind::Button;
  int image = -1;          // slot in the image list; -1 (or a slot the list lacks) for no picture
  std::string text{};      // the tooltip
  bool lineBreak = false;  // a new row starts after this record
};

struct ToolbarDesign {
  Place place{};
  bool visible = true;
  Rgb backColor = kDefaultColor;
  // The image list: one picture (PNG, GIF, ...) holding the images side by side, each imageWidth x
  // imageHeight pixels, slot 0 at the left.
  Bytes images{};
  int imageWidth = 16;
  int imageHeight = 15;
  std::vector<ToolbarRecord> records{};
};

class Toolbar : public Unit {
 public:
  // Sizes of the parts, in pixels.
  static constexpr int kButtonWidth = 23;
  static constexpr int kButtonHeight = 22;
  static constexpr int kArrowWidth = 12;      // the drop-down part beside a drop-down button's face
  static constexpr int kSeparatorWidth = 6;
  static constexpr int kRowPitch = kButtonHeight + 2;

  // A button's face (or a drop-down button's face) was clicked: the record's number.
  std::function<void(int index)> ButtonClicked;
  // The arrow of a drop-down button was pressed: the record's number.
  std::function<void(int index)> DropDownClicked;

  void Create(Window& window, const ToolbarDesign& design);

  const std::vector<ToolbarRecord>& records() const { return records_; }
  // The widget of a record while the unit exists (a button, or the separator's line); nullptr for a
  // number outside the records.
  QWidget* recordWidget(int index) const;
  // A point on a drop-down button's arrow, in the button's own coordinates.
  QPoint DropDownPoint(int index) const;

 private:
  class Bar;
  class DropDownButton;
  std::vector<ToolbarRecord> records_;
};

}  // namespace platform
