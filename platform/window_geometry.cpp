#include "platform/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

WindowHandle GetParent(WindowHandle window) {
  QWidget* w = WidgetFromHandle(window);
  if (!w || w->isWindow()) return 0;
  return GetWindowHandle(w->parentWidget());
}

bool GetClientRect(WindowHandle window, Rect* rect) {
  QWidget* w = WidgetFromHandle(window);
  if (!w || !rect) return false;
  *rect = Rect{0, 0, w->width(), w->height()};
  return true;
}

bool GetWindowRect(WindowHandle window, Rect* rect) {
  QWidget* w = WidgetFromHandle(window);
  if (!w || !rect) return false;
  // A top-level window's rectangle includes its frame; a child's is its own area, placed on the screen
  // through its ancestors.
  QRect r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  *rect = Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return true;
}

bool ScreenToClient(WindowHandle window, Point* point) {
  QWidget* w = WidgetFromHandle(window);
  if (!w || !point) return false;
  QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
  *point = Point{p.x(), p.y()};
  return true;
}

bool MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                bool repaint) {
  QWidget* w = WidgetFromHandle(window);
  if (!w) return false;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (w->isWindow()) {
    // move() places the frame; resize() sets the client size, which is the outer size less the frame.
    const QSize frame = w->frameGeometry().size() - w->size();
    w->move(x, y);
    w->resize(std::max(width - frame.width(), 0), std::max(height - frame.height(), 0));
  } else {
    w->setGeometry(x, y, width, height);
  }
  if (repaint) w->update();
  return true;
}

bool IsZoomed(WindowHandle window) {
  QWidget* w = WidgetFromHandle(window);
  return w && w->isMaximized() && !w->isMinimized();
}

std::int32_t GetScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

}  // namespace platform
