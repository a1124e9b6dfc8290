#include "platform/window_handle.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <unordered_map>

namespace platform {
namespace {
// Handles are small increasing integers; the property on the widget maps widget -> handle, the table
// maps handle -> widget. A widget's destruction removes its entry.
const char kHandleProperty[] = "diaryWindowHandle";
std::unordered_map<WindowHandle, QPointer<QWidget>>& Table() {
  static std::unordered_map<WindowHandle, QPointer<QWidget>> table;
  return table;
}
WindowHandle next_handle = 0x100;
}  // namespace

WindowHandle GetWindowHandle(QWidget* widget) {
  if (!widget) return 0;
  QVariant v = widget->property(kHandleProperty);
  if (v.isValid()) return v.toInt();
  WindowHandle h = next_handle++;
  widget->setProperty(kHandleProperty, h);
  Table()[h] = widget;
  QObject::connect(widget, &QObject::destroyed, [h] { Table().erase(h); });
  return h;
}

QWidget* WidgetFromHandle(WindowHandle handle) {
  auto it = Table().find(handle);
  if (it == Table().end()) return nullptr;
  return it->second.data();
}

}  // namespace platform
