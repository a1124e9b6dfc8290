// A scripted dialog provider for tests. While one exists it stands in for every message box, common
// dialog, input box and pop-up menu of the program: each box takes the next queued answer of its kind
// and is recorded, so a test can say what the user answers and check what was asked.
//
//   testsupport::ScriptedDialogs dialogs;           // installed until the end of the scope
//   dialogs.AnswerMessageBox(platform::Answer::Yes); // the next message box is answered Yes
//   ... run the handler ...
//   ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
//   EXPECT_EQ(dialogs.messageBoxes()[0].text, "真的要退出吗？“是”或“否”。");
//
// A box with only an OK button needs no queued answer (it can only be answered OK). Any other box that
// finds no answer queued fails the test and is answered Cancel or No. Answers still queued when the
// provider goes fail the test too: the boxes they were meant for never came.
//
// An answer may carry an action to run while the box is "open" (before the answer is returned), for
// checks of what the program shows behind a box.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace testsupport {

class ScriptedDialogs : public platform::DialogProvider {
 public:
  using MessageBoxRecord = platform::MessageBoxRequest;
  struct CommonDialogRecord {
    platform::CommonDialog::Kind kind;
    std::string title, filter, initialFolder;
    platform::Rgb color;  // the colour a colour dialog started on
    std::string fileName{};          // the name the dialog opened with
    std::string defaultExtension{};
  };
  struct InputBoxRecord {
    std::string prompt, title, initialText, fileFilter;
  };
  // The items as the provider counts them (depth-first: a sub-menu's items follow its caption), each
  // with its depth (0 for an item of the menu itself).
  struct MenuRecord {
    std::vector<std::string> captions;
    std::vector<int> depths{};
  };
  struct ColorDialogRecord {
    QWidget* owner;
  };
  struct FindDialogRecord {
    std::vector<bool> found;  // the answer to each press of "查找下一个"
  };

  ScriptedDialogs();
  ~ScriptedDialogs() override;

  void AnswerMessageBox(platform::Answer result, std::function<void()> whileOpen = {});
  // A path to confirm an open or save dialog with; nothing to cancel it.
  void AnswerCommonDialog(std::optional<std::string> fileName);
  void AnswerFontDialog(std::optional<platform::FontDesign> font);
  void AnswerInputBox(std::optional<std::string> text);
  // The caption of the item to choose (the first one by that caption, sub-menus included); nothing to
  // dismiss the menu.
  void AnswerPopupMenu(std::optional<std::string> caption);
  // The colour to choose (0xRRGGBB) in a colour dialog of either form (a colour common dialog or
  // ShowColorDialog); nothing to cancel the dialog.
  void AnswerColorDialog(std::optional<platform::Rgb> color);
  // The presses of "查找下一个" to make, in order, before the find dialog is closed.
  void AnswerFindDialog(std::vector<platform::FindQuery> presses);

  const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
  const std::vector<CommonDialogRecord>& commonDialogs() const { return commonDialogs_; }
  const std::vector<InputBoxRecord>& inputBoxes() const { return inputBoxes_; }
  const std::vector<MenuRecord>& menus() const { return menus_; }
  const std::vector<ColorDialogRecord>& colorDialogs() const { return colorDialogs_; }
  const std::vector<FindDialogRecord>& findDialogs() const { return findDialogs_; }

  platform::Answer RunMessageBox(const platform::MessageBoxRequest& request) override;
  bool RunCommonDialog(platform::CommonDialog& dialog) override;
  std::optional<std::string> RunInputBox(const platform::InputBoxRequest& request) override;
  int RunPopupMenu(QWidget* owner, const platform::Menu& menu) override;
  std::optional<platform::Rgb> RunColorDialog(const platform::ColorDialogRequest& request) override;
  void RunFindDialog(QWidget* owner, const std::function<bool(const platform::FindQuery&)>& findNext) override;

 private:
  struct MessageBoxAnswer {
    platform::Answer result;
    std::function<void()> whileOpen;
  };
  struct DialogAnswer {
    std::optional<std::string> fileName;
    std::optional<platform::FontDesign> font;
  };
  platform::DialogProvider* previous_;
  std::deque<MessageBoxAnswer> messageBoxAnswers_;
  std::deque<DialogAnswer> dialogAnswers_;
  std::deque<std::optional<std::string>> inputAnswers_;
  std::deque<std::optional<std::string>> menuAnswers_;
  std::deque<std::optional<platform::Rgb>> colorAnswers_;
  std::deque<std::vector<platform::FindQuery>> findAnswers_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<CommonDialogRecord> commonDialogs_;
  std::vector<InputBoxRecord> inputBoxes_;
  std::vector<MenuRecord> menus_;
  std::vector<ColorDialogRecord> colorDialogs_;
  std::vector<FindDialogRecord> findDialogs_;
};

}  // namespace testsupport
