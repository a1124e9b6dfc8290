// The colours of the units that take the skin's border colour, read back in the order of the rows of
// frame::BorderColorTargets: the fourteen values that a test compares.
#pragma once
#include <vector>

#include "frame/skin_settings.h"
#include "platform/units.h"

namespace testsupport {

inline std::vector<platform::Rgb> BorderColours(const frame::BorderColorTargets& t) {
  using platform::FaceEnd;
  using platform::FrameLine;
  return {t.editingPanel->FrameColor(FrameLine::Inner),
          t.editingPanel->FrameColor(FrameLine::OuterTopLeft),
          t.editingPanel->FrameColor(FrameLine::OuterBottomRight),
          t.newButton->FaceColor(FaceEnd::Top),
          t.printButton->FaceColor(FaceEnd::Top),
          t.deleteButton->FaceColor(FaceEnd::Top),
          t.moodPicture->BackColor(),
          t.weatherPicture->BackColor(),
          t.minimizeButton->FaceColor(FaceEnd::Top),
          t.maximizeButton->FaceColor(FaceEnd::Top),
          t.closeButton->FaceColor(FaceEnd::Top),
          t.minimizeButton->FaceColor(FaceEnd::Bottom),
          t.maximizeButton->FaceColor(FaceEnd::Bottom),
          t.closeButton->FaceColor(FaceEnd::Bottom)};
}

}  // namespace testsupport
