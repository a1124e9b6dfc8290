// AnchorLayout: the anchor layout of one window. It keeps one record per registered unit in
// registration order and replays them on the window's widgets after every change of the window's size.
// The window that owns it holds it as a member and passes it to its resize handler (RelayoutMainWindow).
#pragma once
#include <cstdint>
#include <vector>

#include "frame/layout_record.h"

class QWidget;

namespace frame {

class AnchorLayout {
 public:
  // Appends one record for the unit, measured where it stands now in its parent widget. Each edge's
  // anchor is a rule code or a reference unit (see Anchor). A unit without a parent widget (a top-level
  // window, or null) is not registered; a unit registered again gets another record.
  void Register(QWidget* unit, const Anchor& left, const Anchor& top, const Anchor& right, const Anchor& bottom,
                std::int32_t centreFlags = 0);

  // One layout pass: moves and sizes every registered unit for its parent's current client size.
  void Apply();

  // The records in registration order. They are only appended, never changed, reordered or removed.
  const std::vector<LayoutRecord>& records() const { return records_; }

 private:
  std::vector<LayoutRecord> records_;
};

}  // namespace frame
