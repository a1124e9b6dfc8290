// Combo box: a drop-down list of fixed items, one of them current (or none, -1).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/units.h"
#include "platform/window.h"

namespace platform {

struct ComboBoxDesign {
  Place place{};
  std::vector<std::string> items{};
  int currentIndex = -1;
  bool visible = true;
  FontDesign font{};
};

class ComboBox : public Unit {
 public:
  // The user chose another item; a write from code raises nothing.
  std::function<void()> SelectionChanged;

  void Create(Window& window, const ComboBoxDesign& design);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // "" for an index outside the items.
  std::string ItemText(int index) const;
  int CurrentIndex() const { return current_; }
  // -1 or an index outside the items leaves no item current.
  void SetCurrentIndex(int index);
  // The current item's text; "" when none is current.
  std::string Text() const { return ItemText(current_); }

 private:
  std::vector<std::string> items_;
  int current_ = -1;
  bool writing_ = false;
};

}  // namespace platform
