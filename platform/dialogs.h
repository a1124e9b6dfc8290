// Message boxes, common dialogs, input boxes, pop-up menus, the colour dialog and the find dialog. Every
// one of them goes through one DialogProvider: the real one shows Qt dialogs; tests install a scripted
// one that answers from a queue and records each box, so every handler that asks the user can be tested
// through the real widgets.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/units.h"
#include "platform/window.h"

namespace platform {

// A message box: its icon, its buttons and what the user answered.
enum class Icon { None, Stop, Question, Warning, Information };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// Common dialog unit: not shown on the window; ShowCommonDialog shows the dialog of its kind.
class CommonDialog {
 public:
  enum class Kind { Open, Save, Font, Color };
  Kind kind = Kind::Open;
  std::string title;
  // Filter in the program's form: description|pattern pairs, "*.mp3|*.mp3|所有文件|*.*"; "" for none.
  std::string filter;
  std::string initialFolder;
  // The name the dialog opens with, and the chosen path after an open or save dialog was confirmed.
  std::string fileName;
  // Added to a typed name that has no extension of its own ("fdb" makes "备份" "备份.fdb"); "" for none.
  std::string defaultExtension;
  FontDesign font;       // the chosen font after a font dialog was confirmed
  // A colour dialog starts on this colour and holds the chosen one after it was confirmed. Its sixteen
  // custom colours start black at every showing.
  Rgb color = 0;
};

// Pop-up menu: items in order; an item captioned "-" is a separator, and an item with items of its own
// is a sub-menu (its Clicked is never raised). A provider counts the items depth-first: an item, then
// the items of its sub-menu, then the next item; a flat menu's items keep their places.
struct MenuItem {
  std::string caption;
  std::function<void()> Clicked;
  std::vector<MenuItem> items{};
};
struct Menu {
  std::vector<MenuItem> items;
};

struct MessageBoxRequest {
  std::string text{};
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  std::optional<std::string> title{};  // none given: the program's name
  bool topMost = false;              // stays above every other window
  // The technical words behind a failure (a library's or the system's reason, in English): never shown,
  // only written to the message log beside the box's text (see qt_dialogs.cpp).
  std::string detail{};
};

struct InputBoxRequest {
  std::string prompt;
  std::string title;
  std::string initialText;
  bool password = false;
  // Set: a "浏览..." button beside the field puts the path of a file chosen in an open dialog with this
  // filter (the program's form, as CommonDialog::filter) into the field.
  std::string fileFilter{};
};

// The colour dialog: it opens with sixteen black custom colours every time (colours defined in one use
// are gone in the next) and answers with the chosen colour.
struct ColorDialogRequest {
  QWidget* owner = nullptr;  // the window the dialog is modal to; nullptr: the active window
  Rgb initial = 0;           // the colour the dialog starts on
  std::string title{};       // none: the toolkit's own caption
};

// One press of the find dialog's "查找下一个": what to look for and how.
struct FindQuery {
  std::string text;
  bool matchCase = false;
  bool backwards = false;
};

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // Shows the box and returns the button pressed; closing the box counts as Cancel or No.
  virtual Answer RunMessageBox(const MessageBoxRequest& request) = 0;
  // Shows the dialog of the unit's kind; on confirmation fills fileName, font or color and returns true.
  virtual bool RunCommonDialog(CommonDialog& dialog) = 0;
  // The confirmed text, or nothing when cancelled.
  virtual std::optional<std::string> RunInputBox(const InputBoxRequest& request) = 0;
  // Pops the menu up at the mouse position over the owner; the index of the chosen item in the
  // depth-first count of the menu's items (MenuItem), -1 for none.
  virtual int RunPopupMenu(QWidget* owner, const Menu& menu) = 0;
  // The chosen colour (0xRRGGBB), or nothing when the dialog was cancelled.
  virtual std::optional<Rgb> RunColorDialog(const ColorDialogRequest& request) = 0;
  // Shows the find dialog, modal to the owner, until the user closes it; each press of "查找下一个"
  // calls findNext, which looks for the next match (selecting it) and answers whether there was one.
  virtual void RunFindDialog(QWidget* owner, const std::function<bool(const FindQuery&)>& findNext) = 0;
};

// The provider in use: the real one unless a test installed another.
DialogProvider& CurrentDialogProvider();
// Installs a provider (nullptr: the real one again); returns the one it replaces (nullptr for the real).
DialogProvider* SetDialogProvider(DialogProvider* provider);
// The real provider (Qt dialogs).
DialogProvider& QtDialogProvider();

Answer ShowMessageBox(const MessageBoxRequest& request);
// A question: true when the user answered Yes (or OK).
bool Ask(Icon icon, Buttons buttons, const std::string& text, const std::string& title);
// A message with an OK button and nothing to decide.
void Tell(const std::string& text, Icon icon = Icon::None, std::optional<std::string> title = std::nullopt);
// The room a message box leaves beside its title in the frame the window manager draws around it (the
// frame's icon and its buttons): a box is at least its title's width in the frame's bold font plus this.
constexpr int kTitleBarRoom = 120;
bool ShowCommonDialog(CommonDialog& dialog);
std::optional<std::string> ShowInputBox(const std::string& prompt, const std::string& title,
                                        const std::string& initialText = {}, bool password = false);
std::optional<std::string> ShowInputBox(const InputBoxRequest& request);
std::optional<Rgb> ShowColorDialog(const ColorDialogRequest& request);
void ShowFindDialog(QWidget* owner, const std::function<bool(const FindQuery&)>& findNext);
// Pops the menu up over the window and raises the chosen item's Clicked.
void PopupMenu(Window& window, Menu& menu);
// The menu's items counted depth-first, as RunPopupMenu counts them, each with its depth (0 for an item
// of the menu itself, 1 for an item of its sub-menu, ...).
std::vector<std::pair<const MenuItem*, int>> FlattenMenu(const Menu& menu);

}  // namespace platform
