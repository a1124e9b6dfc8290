#include "frame/caption_buttons.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "frame/layout_pass.h"
#include "platform/screen.h"
#include "resources/program_resources.h"

namespace frame {
namespace {

void SetWidth(platform::Button& button, int width) {
  if (QWidget* w = button.widget()) w->resize(width, w->height());
}

// Whether the window system holds the window maximised. While the maximised-height rule sets the
// window's height, Qt takes the widget out of the maximised state until the rule has put it back, but
// the window itself stays maximised; the layout pass that this height change runs belongs to it.
bool HeldMaximised(const platform::Window& window) {
  if (WindowState(window) == kWindowMaximised) return true;
  const QWidget* w = window.IsLoaded() ? window.widget() : nullptr;
  const QWindow* native = w ? w->windowHandle() : nullptr;
  return native && (native->windowStates() & Qt::WindowMaximized) && !(native->windowStates() & Qt::WindowMinimized);
}

// While the window is maximised its height is the screen's height less 34 (the layout pass's rule for a
// maximised window). Given to the window system as the window's greatest height before the maximise, so
// that a window manager maximises it to that height at once: changing the height of a window that a
// window manager holds maximised would take it out of the maximised state.
void LimitHeightForMaximise(QWidget* w) {
  const std::optional<std::int32_t> height = MaximizedWindowHeight(kWindowMaximised, platform::PrimaryScreenHeight());
  const int frame = w->frameGeometry().height() - w->height();
  if (height) w->setMaximumHeight(std::max(*height - frame, w->minimumHeight()));
}

void LiftHeightLimit(QWidget* w) {
  if (w->maximumHeight() != QWIDGETSIZE_MAX) w->setMaximumHeight(QWIDGETSIZE_MAX);
}

}  // namespace

std::int32_t WindowState(const platform::Window& window) {
  return window.IsLoaded() ? WindowStateOf(window.widget()) : kWindowNormal;
}

void SetWindowState(platform::Window& window, std::int32_t state) {
  QWidget* w = window.IsLoaded() ? window.widget() : nullptr;
  if (!w) return;
  const Qt::WindowStates now = w->windowState();
  switch (state) {
    case kWindowNormal:
      w->setWindowState(now & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
      LiftHeightLimit(w);
      break;
    case kWindowMinimised:
      w->setWindowState(now | Qt::WindowMinimized);
      break;
    case kWindowMaximised:
      LimitHeightForMaximise(w);
      w->setWindowState((now & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
      break;
    default:
      break;
  }
}

platform::Bytes RestoreGlyphPicture() { return resources::ResourceBytes(":/window/restore_glyph.gif"); }

CaptionButtons::CaptionButtons(platform::Window& mainWindow, platform::Button& minimizeButton,
                               platform::Button& maximizeButton, platform::Button& closeButton)
    : mainWindow_(mainWindow),
      minimizeButton_(minimizeButton),
      maximizeButton_(maximizeButton),
      closeButton_(closeButton) {
  minimizeButton_.Clicked = [this] { MinimizeMainWindowFromButton(); };
  maximizeButton_.Clicked = [this] { ToggleMaximize(); };
}

void CaptionButtons::ToggleMaximize() {
  if (!mainWindow_.IsLoaded()) return;
  if (WindowState(mainWindow_) == kWindowMaximised) {
    SetWindowState(mainWindow_, kWindowNormal);
    maximizeButton_.SetCaption("口");
    maximizeButton_.SetPicture({});
    return;
  }
  // The window system may carry out the maximise later; the layout pass that follows it then calls
  // KeepCaptionWidthsWhileMaximized, which narrows the buttons again.
  SetWindowState(mainWindow_, kWindowMaximised);
  maximizeButton_.SetCaption("");
  maximizeButton_.SetPicture(RestoreGlyphPicture());
  NarrowCaptionButtons();
}

void CaptionButtons::MinimizeMainWindowFromButton() { SetWindowState(mainWindow_, kWindowMinimised); }

void CaptionButtons::MinimizeMainWindowFromTrayMenu() { SetWindowState(mainWindow_, kWindowMinimised); }

void CaptionButtons::RestoreMainWindow() {
  SetWindowState(mainWindow_, kWindowNormal);
  if (QWidget* w = mainWindow_.IsLoaded() ? mainWindow_.widget() : nullptr) {
    w->raise();
    w->activateWindow();
  }
}

void CaptionButtons::KeepCaptionWidthsWhileMaximized() {
  // Narrowing the buttons once, in ToggleMaximize, is not enough on X11: the maximise is the window
  // manager's work and reaches the window after ToggleMaximize has returned, as one resize or more (the
  // maximised-height rule adds another), and each runs a layout pass that scales the three widths with
  // the window again. So every pass while the window is held maximised narrows them; this also keeps
  // them narrow when the window manager maximises the window by itself. At the designed size the pass
  // gives them 30 anyway.
  if (HeldMaximised(mainWindow_)) NarrowCaptionButtons();
}

void CaptionButtons::NarrowCaptionButtons() {
  // In the order 最大化, 最小化, 关闭; each keeps its left edge.
  SetWidth(maximizeButton_, kCaptionButtonWidth);
  SetWidth(minimizeButton_, kCaptionButtonWidth);
  SetWidth(closeButton_, kCaptionButtonWidth);
}

}  // namespace frame
