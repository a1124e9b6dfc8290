// Group box: a framed area that groups the units drawn over it, with an optional title.
#pragma once
#include <string>

#include "platform/units.h"
#include "platform/window.h"

namespace platform {

struct GroupBoxDesign {
  Place place{};
  std::string title{};  // "" for none
  bool visible = true;
  Rgb backColor = kDefaultColor;
  FontDesign font{};
};

class GroupBox : public Unit {
 public:
  void Create(Window& window, const GroupBoxDesign& design);
};

}  // namespace platform
