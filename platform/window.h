// Windows of the toolkit. A window of the program is a class that owns one platform::Window (the
// top-level form: its design, title, size, frame, background, icon and lifecycle events) and the units
// made on it. Loading a window creates its widget, lets the class create its units on it (Build), raises
// Created and shows it when it is to be visible; destroying raises Destroying and takes the widget away.
// The class outlives every load: its units keep their handlers, and a later load creates them afresh
// with their designed state.
//
// Events, all raised on the user-interface thread:
//   Created     after the units exist, before the window is first shown
//   Shown       each time the program shows the window: when a load shows it, and on SetVisible(true),
//               before that call returns
//   QueryClose  on a close request of the system (close box, Alt+F4) or, where the design says so, of
//               the Escape key; false refuses it
//   Destroying  first thing when the window is destroyed, while its units still exist
//   Resized     after the window's size changed
//   Moved       after the window moved, and when it has become maximised (which need not move it)
//
// A window's class, in short: the units are created in Build and their events connected beside them.
//
//   class NoteWindow {
//    public:
//     NoteWindow() : window({.title = "便笺", .width = 300, .height = 200}) {
//       window.Build = [this] {
//         titleBox.Create(window, {.place = {10, 10, 200, 25}});
//         saveButton.Create(window, {.place = {220, 10, 60, 25}, .caption = "保 存"});
//         saveButton.Clicked = [this] { SaveNote(); };
//       };
//     }
//     void SaveNote();
//     platform::Window window;
//
//    private:
//     platform::EditBox titleBox;
//     platform::Button saveButton;
//   };
//
// Kinds of widget that the units below do not cover (lists, combo boxes, date pickers, tool bars, web
// views) are plain Qt widgets made with window.widget() as their parent, their signals connected with
// lambdas in the same place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

namespace platform {

// A unit's or a window's place: left, top, width and height in pixels, in the parent's client area.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Colours are 0xRRGGBB.
using Rgb = std::uint32_t;

struct WindowDesign {
  std::string title{};
  int width = 0;
  int height = 0;
  bool frameless = false;        // no system frame: no caption bar and no system buttons
  bool centred = true;           // placed in the middle of the screen when loaded
  bool visible = true;           // shown when loaded, after Created
  Rgb backgroundColor = 0xF0F0F0;
  std::string backgroundPicture{};  // picture file or Qt resource, tiled from the top left; "" for none
  std::string icon{};               // picture file or Qt resource of the window's icon; "" for none
  // Escape closes the window as its close box does (QueryClose first). For the program's small
  // windows, never for the login or the main window; a key a unit takes for itself (Escape in an open
  // drop-down list) does not reach the window.
  bool closeOnEscape = false;
};

class Window {
 public:
  explicit Window(WindowDesign design);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the units on widget(); set once by the window's struct.
  std::function<void()> Build;

  std::function<void()> Created;
  std::function<void()> Shown;
  std::function<bool()> QueryClose;
  std::function<void()> Destroying;
  std::function<void()> Resized;
  std::function<void()> Moved;

  const WindowDesign& design() const { return design_; }
  // True from the start of a load until the window is destroyed.
  bool IsLoaded() const { return loaded_; }
  // The top-level widget while loaded (and until its deferred deletion after a destroy); else nullptr.
  QWidget* widget() const { return widget_; }

  bool Visible() const;
  // Shows or hides the window; showing raises Shown before it returns. Before the window is loaded
  // this only changes whether the next load shows it.
  void SetVisible(bool visible);
  std::string Title() const;
  void SetTitle(const std::string& title);

 private:
  friend bool LoadWindow(Window& window, bool modal);
  friend void DestroyWindow(Window& window);
  friend class FormWidget;

  WindowDesign design_;
  QPointer<QWidget> widget_;
  bool loaded_ = false;
  bool destroying_ = false;
  bool visible_ = true;
  std::string title_;
  std::function<void()> quit_modal_loop_;
};

// Loads the window and shows it when its design says so. Modal: the window blocks the others and the
// call returns only when the window is gone (a nested event loop runs meanwhile). A window that is
// already loaded is left alone and the call returns at once. True when the window was loaded here.
bool LoadWindow(Window& window, bool modal);
// Raises Destroying, then hides the window and releases its widget (deleted once control is back in
// the event loop, so a handler of the window may destroy it). Does nothing on a window not loaded.
void DestroyWindow(Window& window);
// Closes the window if it is still loaded (as DestroyWindow); nothing for a window not loaded.
void UnloadWindow(Window& window);
// The number of windows loaded now.
int LoadedWindowCount();
// Closes every window still loaded, the most recently loaded first (each as DestroyWindow). The
// toolkit's own list of loaded windows is what is walked, so no window is left out, whoever opened it.
void UnloadAllWindows();
// Runs `then` once, from the event loop, after the loaded window's next paint: once it is shown, it is
// on the screen when `then` runs. Nothing runs when the window is destroyed first.
void AfterNextPaint(Window& window, std::function<void()> then);

// The frame of a run: load the start window (not modal), run the event loop until no window is left,
// then end the program, which deletes what the destroyed windows left behind.
void ShowStartWindow(Window& window);
void RunMessageLoop();
void EndProgram();

}  // namespace platform
