// Colour picker: a box that shows one colour; a click on it lets the user choose another in the colour
// dialog (through the dialog provider, so tests can answer it).
#pragma once
#include <functional>

#include "platform/dialogs.h"
#include "platform/units.h"
#include "platform/window.h"

namespace platform {

struct ColorPickerDesign {
  Place place{};
  Rgb color = 0x000000;
  bool visible = true;
};

class ColorPicker : public Unit {
 public:
  // The user confirmed a colour in the dialog (the same colour again too); a write from code raises
  // nothing.
  std::function<void()> ColorChanged;

  void Create(Window& window, const ColorPickerDesign& design);
  Rgb Color() const { return color_; }
  // Shows the colour at once.
  void SetColor(Rgb color);
  // The click's work: the colour dialog, starting on the shown colour; a confirmed colour is shown and
  // raises ColorChanged, a cancelled dialog changes nothing.
  void ChooseColor();

 private:
  void ShowColor();
  Rgb color_ = 0x000000;
  CommonDialog dialog_;  // a colour dialog (ChooseColor sets its kind)
};

}  // namespace platform
