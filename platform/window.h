// Windows of the toolkit. A window of the program is a plain struct of its units with one
// platform::Window member: the top-level form, its design (title, size, frame, background, icon) and its
// lifecycle events. Loading a window creates its widget, lets the struct create its units on it (Build),
// raises Created and shows it when it is to be visible; destroying raises Destroying and takes the
// widget away. The struct outlives every load: its units keep their handlers, and a later load creates
// them afresh with their designed state.
//
// Events, all raised on the user-interface thread:
//   Created     after the units exist, before the window is first shown
//   Shown       each time the program shows the window: when a load shows it, and on SetVisible(true),
//               before that call returns
//   QueryClose  on a close request of the system (close box, Alt+F4); false refuses it
//   Destroying  first thing when the window is destroyed, while its units still exist
//   Resized     after the window's size changed
//   Moved       after the window moved, and when it has become maximised (which need not move it)
//
// A window's struct, in short:
//
//   struct NoteWindow {
//     NoteWindow() : window({.title = "便笺", .width = 300, .height = 200}) {
//       window.Build = [this] {
//         标题框.Create(window, {.place = {10, 10, 200, 25}});
//         保存按钮.Create(window, {.place = {220, 10, 60, 25}, .caption = "保 存"});
//       };
//     }
//     platform::Window window;
//     platform::EditBox 标题框;
//     platform::Button 保存按钮;
//   };
//
// Its events are bound to their handlers in one function per window (BindMainWindowEvents,
// BindLoginWindowEvents), which the program's constructor calls:
//   p.noteWindow.保存按钮.Clicked = [&p] { SaveNote(p.noteWindow); };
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

// The frame of a run: load the start window (not modal), run the event loop until no window is left,
// then end the program, which runs the registered clean-up functions once, newest first.
void ShowStartWindow(Window& window);
void RunMessageLoop();
void RegisterExitCleanup(void (*cleanup)());
void EndProgram();

}  // namespace platform
