// CaptionButtons: the frameless main window's own minimise and maximise buttons (最小化, 最大化), which
// stand in for the system's, and the window states they and the tray menu set. The buttons are units of
// the main window, made by it with their captions, tips, fonts and colours; this class gives them their
// behaviour. 关闭 (the confirmed exit) stays the main window's own.
//
// 最大化 switches between maximised and normal size, deciding by the window's state alone, never by its
// own look. After a maximise it shows RestoreGlyphPicture and no caption, after a restore the caption
// "口" and no picture; minimising and the tray menu's 打开 leave that look as it is. The three caption
// buttons are registered with the anchor layout, which scales their widths with the window; while the
// window is maximised they are brought back to 30 pixels after each layout pass, their left edges where
// the pass put them. A restore needs nothing: at the designed size the pass gives them 30 again.
#pragma once
#include <cstdint>

#include "platform/bytes.h"
#include "platform/units.h"
#include "platform/window.h"

namespace frame {

// The width of a caption button while the window is maximised, and at its designed size.
constexpr int kCaptionButtonWidth = 30;

// The window's state (WindowState): kWindowNormal 1, kWindowMinimised 2, kWindowMaximised 3 (the numbers
// of frame/layout_pass.h). A window that is not loaded counts as normal.
std::int32_t WindowState(const platform::Window& window);
// Sets the window's state: 1 normal size (neither minimised nor maximised), 2 minimised (a maximised
// window stays maximised underneath), 3 maximised. Other numbers, and a window not loaded, change nothing.
// Maximising first limits the window's height to the screen's height less 34, the height the layout
// pass's rule gives a maximised window, so that a window manager maximises it to that height and the rule
// finds nothing to change (a window manager ends the maximised state of a window whose size the program
// changes); the normal size lifts the limit.
void SetWindowState(platform::Window& window, std::int32_t state);

// The 13 x 13 GIF that 最大化 shows while the window is maximised: two overlapping window frames in
// near-white on a transparent background.
platform::Bytes RestoreGlyphPicture();

class CaptionButtons {
 public:
  // Gives 最小化 and 最大化 their Clicked handlers. The units belong to the main window and outlive
  // this object's use of them.
  CaptionButtons(platform::Window& mainWindow, platform::Button& minimizeButton, platform::Button& maximizeButton,
                 platform::Button& closeButton);
  CaptionButtons(const CaptionButtons&) = delete;
  CaptionButtons& operator=(const CaptionButtons&) = delete;

  // 最大化: a maximised window is restored (caption "口", no picture); any other is maximised (no caption,
  // RestoreGlyphPicture, the three buttons 30 wide).
  void ToggleMaximize();
  // 最小化, and the tray menu's 隐藏: the window minimised.
  void MinimizeMainWindowFromButton();
  void MinimizeMainWindowFromTrayMenu();
  // The tray menu's 打开: the window at its normal size, in front.
  void RestoreMainWindow();
  // To run after every layout pass of the main window: while the window is maximised the three caption
  // buttons are made 30 pixels wide again (the pass scales them with the window).
  void KeepCaptionWidthsWhileMaximized();

 private:
  void NarrowCaptionButtons();

  platform::Window& mainWindow_;
  platform::Button& minimizeButton_;
  platform::Button& maximizeButton_;
  platform::Button& closeButton_;
};

}  // namespace frame
