// The layout pass: moves and sizes every registered unit from its record and its parent's current
// client size, and the main window's handlers that run it when the window is resized or moved.
//
// Every formula is evaluated in double precision from 32-bit operands and truncated toward zero when
// stored (38.36 -> 38, -51.5 -> -51). A pass starts again from the registration-time records, so
// resizing accumulates no rounding and a return to the registration-time size puts every unit registered
// with codes -1, -2 and -3 back on its registered rectangle.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "frame/anchor_layout.h"
#include "frame/layout_record.h"
#include "frame/layout_surface.h"

class QWidget;

namespace frame {

// Handler of the main window's Resized event: one pass over the window's layout, then the lower left
// panel re-stacked from the window's bottom edge: the side picture (图形按钮1) with its bottom on the
// window's bottom, the white label (标签10) 78 pixels below the picture's top, and the advert pane
// (超文本浏览框1) directly below the label (its top only; the pass keeps its left, width and height).
// A null unit is skipped.
void RelayoutMainWindow(AnchorLayout& layout, QWidget* mainWindow, QWidget* sidePicture, QWidget* sideLabel,
                        QWidget* advertPane);

// Handler of the main window's Moved event: a maximised window gets the primary screen's height less 34
// pixels (room for the task bar); otherwise nothing happens.
void FixMaximizedHeight(QWidget* mainWindow);

// --- The arithmetic, callable with numbers alone ---

// Position and size given to one unit. One placement runs through a whole pass: a value that a record's
// codes leave unchanged is the one the previous record left (all 0 for the first record).
struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// registeredSize * clientSize (held as a 32-bit integer) / registeredClientSize, truncated. With a
// registered client size of 0 there is nothing to scale against and the registered size is kept.
std::int32_t ScaledSize(std::int32_t registeredSize, std::int32_t clientSize, std::int32_t registeredClientSize);

// The placement of one record in a parent whose client size is now clientWidth x clientHeight, starting
// from the placement the previous record left. Reference units are measured through `measure` at the
// moment a rule needs them.
Placement PlaceRecord(const LayoutRecord& record, const Placement& previous, std::int32_t clientWidth,
                      std::int32_t clientHeight, const MeasureReference& measure);

// One pass over any list of records on any surface; AnchorLayout::Apply is this on the layout's records
// and the program's widgets. Each record reads its parent's client size anew and moves its unit at once,
// so a later record measures an earlier record's unit where it now stands.
void RunLayoutPass(const std::vector<LayoutRecord>& records, LayoutSurface& surface);

// Window states as the main window reports them.
constexpr std::int32_t kWindowNormal = 1;
constexpr std::int32_t kWindowMinimised = 2;
constexpr std::int32_t kWindowMaximised = 3;

// The state of a window: minimised (even when it is maximised underneath), maximised, or normal. A child
// widget and a null window are normal.
std::int32_t WindowStateOf(const QWidget* window);

// The height FixMaximizedHeight gives the window in the given state, or none.
std::optional<std::int32_t> MaximizedWindowHeight(std::int32_t windowState, std::int32_t screenHeight);

}  // namespace frame
