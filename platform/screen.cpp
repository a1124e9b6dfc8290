/*
 * Returns the primary screen's height in pixels from Qt, or 0 when Qt has no screen.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

std::int32_t PrimaryScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

}  // namespace platform
