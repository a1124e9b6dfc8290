/*
 * Connects AnchorLayout to the program's widgets. Registering a unit and running a pass each build
 * a fresh WidgetLayoutSurface, then hand the record list to the registry or to the layout pass.
 */
#include "frame/anchor_layout.h"

#include "frame/layout_pass.h"
#include "frame/layout_registry.h"
#include "frame/layout_surface.h"

namespace frame {

void AnchorLayout::Register(QWidget* unit, const Anchor& left, const Anchor& top, const Anchor& right,
                            const Anchor& bottom, std::int32_t centreFlags) {
  WidgetLayoutSurface surface;
  AppendLayoutRecord(records_, surface, unit, left, top, right, bottom, centreFlags);
}

void AnchorLayout::Apply() {
  WidgetLayoutSurface surface;
  RunLayoutPass(records_, surface);
}

}  // namespace frame
