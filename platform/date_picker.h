// Date picker: a date box with a drop-down calendar. Its value is a date-time (platform/dates.h); the
// box shows the day, the time of day is kept with the value.
#pragma once
#include <functional>

#include "platform/dates.h"
#include "platform/units.h"
#include "platform/window.h"

namespace platform {

struct DatePickerDesign {
  Place place{};
  bool visible = true;
  FontDesign font{};
};

class DatePicker : public Unit {
 public:
  // The user changed the date (in the box or in its calendar); a write from code raises nothing.
  std::function<void()> DateChanged;

  // Makes the picker showing the current date and time (GetNow).
  void Create(Window& window, const DatePickerDesign& design);
  DateTime DateValue() const { return value_; }
  void SetDateValue(DateTime value);

 private:
  void ShowValue();
  DateTime value_ = 0;
  bool writing_ = false;
};

}  // namespace platform
