// Window geometry through handles: parent, client and window rectangles, coordinate conversion, moving
// and sizing, and the maximised state. A handle names a QWidget (see window_handle.h).
//
// Coordinates: a window rectangle is in screen coordinates and covers the whole widget (for a top-level
// window, its frame too); a client rectangle is in the widget's own coordinates, so its left and top are
// 0 and its right and bottom are the client width and height. A call that fails (a handle that names no
// widget) returns false and leaves its output as the caller initialised it.
#pragma once
#include <cstdint>

#include "platform/window_handle.h"

namespace platform {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The handle of the widget's parent widget; 0 for a top-level window or a handle that names nothing.
WindowHandle GetParent(WindowHandle window);
// The client rectangle: (0, 0, width, height).
bool GetClientRect(WindowHandle window, Rect* rect);
// The window rectangle in screen coordinates.
bool GetWindowRect(WindowHandle window, Rect* rect);
// Converts a point from screen coordinates into the window's client coordinates, in place.
bool ScreenToClient(WindowHandle window, Point* point);
// Places the window: a child at (x, y) in its parent's client coordinates, a top-level window with its
// frame's top-left corner at screen (x, y); width and height are the outer size. Negative sizes are
// taken as 0. With repaint the window is scheduled for repainting.
bool MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                bool repaint);
// True when the window is maximised (and not minimised).
bool IsZoomed(WindowHandle window);
// Height in pixels of the primary screen; 0 when there is no screen.
std::int32_t GetScreenHeight();

}  // namespace platform
