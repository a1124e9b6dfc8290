// Native window handles. A handle is an opaque 32-bit integer that names one QWidget for as long as the
// widget lives; 0 names nothing. The geometry functions of the layout and the advert pane take handles.
#pragma once
#include <cstdint>

class QWidget;

namespace platform {

using WindowHandle = std::int32_t;

// The handle of a widget, given out on first use and stable for its lifetime; 0 for nullptr.
WindowHandle GetWindowHandle(QWidget* widget);
// The widget a handle names, or nullptr when it names none (never given out, or the widget is gone).
QWidget* WidgetFromHandle(WindowHandle handle);

}  // namespace platform
