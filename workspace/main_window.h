// MainWindow: the program's start window, frameless, 1001 x 688. It is created hidden, runs the login
// before anything of it is shown, and is shown only after an accepted login; destroying it ends the run
// (the diary's file steps of the end run then, on every way out).
//
// The main window is shared by several features: besides its own units (the entry list and form, the
// side panel) it carries the editor, the caption buttons, the side links and the advert pane. Each of
// those is made by its own feature's class on this window: the program adds a builder to `parts`, and
// the builders run, in their order, every time the window loads, after the window's own units (so they
// stand above them).
//
// What the main window needs from the rest of the program comes in through callbacks that the program
// sets when it wires the windows together: RunLogin (the modal login), StartParts (the other features'
// steps of the start-up, after the login), CloseOtherWindows (every other window, when the run ends).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frame/anchor_layout.h"
#include "platform/observable.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_store.h"
#include "workspace/entry_document.h"

namespace workspace {

class MainWindow {
 public:
  explicit MainWindow(store::DiaryStore& diary);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Makers of the other features' units on this window, run in order on every load.
  std::vector<std::function<void(platform::Window&)>> parts;

  // Runs the login modally; returns when the login window is gone.
  std::function<void()> RunLogin;
  // The other features' steps of the start-up, run after an accepted login on the shown window.
  std::function<void()> StartParts;
  // Closes every other window of the program, in the order the end of a run closes them.
  std::function<void()> CloseOtherWindows;
  // "打 印": opens the print window for the entry in the editor.
  std::function<void()> OpenPrintWindow;

  // The user's name at the left: "<name>日记本".
  void ShowUserName(const std::string& name);

  // Created: hides the window, runs the login, then prepares the window for work. After an abandoned or
  // refused login the window is already destroyed and nothing more happens.
  void InitMainWindow();
  // "关闭": asks, then ends the run and empties the draft.
  void ConfirmExit();
  // The tray menu's exit: ends the run at once, keeping the draft.
  void ExitWithoutAsking();
  // Destroying: the diary's steps at the end of a run.
  void ShutdownStore();

  platform::Window window;

  // The editor's document, reached through the functions the program connects to the editor.
  EntryDocument document;
  // The units that follow the window's size; replayed by the Resized handler.
  frame::AnchorLayout anchorLayout;

  // The HTML of the editor's document as last copied; each change rewrites the draft file. The editor
  // keeps it up to date; saving a new entry reads it.
  platform::Observable<std::string> htmlMirror;

  // The window's units.
  platform::PictureBox sidePicture;          // the picture of the lower left panel
  platform::Label sidePanel;                 // the white label under it
  platform::TransparentLabel userNameLabel;  // "岚\n笺\n日\n记\n本", then "<name>日记本"
  platform::Button closeButton;              // "Χ", the caption button that ends the program

 private:
  // Ends the run: the window destroyed (the store's end steps run), then every other window.
  void EndRun();

  store::DiaryStore& diary_;
};

}  // namespace workspace
