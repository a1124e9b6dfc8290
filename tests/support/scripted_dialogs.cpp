/*
 * Each Answer call appends to a first-in first-out queue of its kind, and each Run override first
 * records what it was asked and then takes the front answer of its queue. File and font dialogs
 * share one queue, and colour common dialogs share theirs with RunColorDialog. An empty queue
 * fails the test and gives a cancelling result. The constructor installs this provider and keeps
 * the one it replaces, and the destructor restores that one before checking the queues.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

// Restored only in the destructor, so nested instances must end in the reverse order of their
// creation.
ScriptedDialogs::ScriptedDialogs() : previous_(platform::SetDialogProvider(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
  platform::SetDialogProvider(previous_);
  // EXPECT rather than ASSERT, since a destructor cannot return early and every leftover kind
  // should be reported.
  EXPECT_TRUE(messageBoxAnswers_.empty()) << messageBoxAnswers_.size() << " message box answer(s) unused";
  EXPECT_TRUE(dialogAnswers_.empty()) << dialogAnswers_.size() << " common dialog answer(s) unused";
  EXPECT_TRUE(inputAnswers_.empty()) << inputAnswers_.size() << " input box answer(s) unused";
  EXPECT_TRUE(menuAnswers_.empty()) << menuAnswers_.size() << " menu answer(s) unused";
  EXPECT_TRUE(colorAnswers_.empty()) << colorAnswers_.size() << " colour dialog answer(s) unused";
  EXPECT_TRUE(findAnswers_.empty()) << findAnswers_.size() << " find dialog answer(s) unused";
}

void ScriptedDialogs::AnswerMessageBox(platform::Answer result, std::function<void()> whileOpen) {
  messageBoxAnswers_.push_back({result, std::move(whileOpen)});
}
void ScriptedDialogs::AnswerCommonDialog(std::optional<std::string> fileName) {
  dialogAnswers_.push_back({std::move(fileName), std::nullopt});
}
void ScriptedDialogs::AnswerFontDialog(std::optional<platform::FontDesign> font) {
  // Shares the file dialog queue: if a file dialog takes this answer, its fileName is empty and
  // the dialog counts as cancelled.
  dialogAnswers_.push_back({std::nullopt, std::move(font)});
}
void ScriptedDialogs::AnswerInputBox(std::optional<std::string> text) { inputAnswers_.push_back(std::move(text)); }
void ScriptedDialogs::AnswerPopupMenu(std::optional<std::string> caption) {
  menuAnswers_.push_back(std::move(caption));
}

void ScriptedDialogs::AnswerColorDialog(std::optional<platform::Rgb> color) { colorAnswers_.push_back(color); }
void ScriptedDialogs::AnswerFindDialog(std::vector<platform::FindQuery> presses) {
  findAnswers_.push_back(std::move(presses));
}

platform::Answer ScriptedDialogs::RunMessageBox(const platform::MessageBoxRequest& request) {
  messageBoxes_.push_back(request);
  if (messageBoxAnswers_.empty()) {
    // An OK-only box is answered without failing; otherwise YesNo gives No and every other button
    // set gives Cancel.
    if (request.buttons == platform::Buttons::Ok) return platform::Answer::Ok;
    ADD_FAILURE() << "unexpected message box: " << request.text;
    return request.buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Cancel;
  }
  MessageBoxAnswer answer = std::move(messageBoxAnswers_.front());
  messageBoxAnswers_.pop_front();
  // The request is already recorded, so any box the action opens is recorded after this one and
  // takes the next queued answer.
  if (answer.whileOpen) answer.whileOpen();
  return answer.result;
}

bool ScriptedDialogs::RunCommonDialog(platform::CommonDialog& dialog) {
  // Recorded before answering, so color and fileName are the values the dialog opened with, not
  // the chosen ones.
  commonDialogs_.push_back({dialog.kind, dialog.title, dialog.filter, dialog.initialFolder, dialog.color,
                            dialog.fileName, dialog.defaultExtension});
  // Checked before the shared file queue so a colour dialog never consumes a file or font answer.
  if (dialog.kind == platform::CommonDialog::Kind::Color) {
    // Answered from the same queue as ShowColorDialog: the two are one dialog.
    if (colorAnswers_.empty()) {
      ADD_FAILURE() << "unexpected colour dialog: " << dialog.title;
      return false;
    }
    const std::optional<platform::Rgb> color = colorAnswers_.front();
    colorAnswers_.pop_front();
    if (!color) return false;
    dialog.color = *color;
    return true;
  }
  if (dialogAnswers_.empty()) {
    ADD_FAILURE() << "unexpected common dialog: " << dialog.title;
    return false;
  }
  DialogAnswer answer = std::move(dialogAnswers_.front());
  dialogAnswers_.pop_front();
  // Font dialogs use the answer's font; every other kind uses its fileName, so a missing value
  // cancels.
  if (dialog.kind == platform::CommonDialog::Kind::Font) {
    if (!answer.font) return false;
    dialog.font = *answer.font;
    return true;
  }
  if (!answer.fileName) return false;
  dialog.fileName = *answer.fileName;
  return true;
}

std::optional<std::string> ScriptedDialogs::RunInputBox(const platform::InputBoxRequest& request) {
  inputBoxes_.push_back({request.prompt, request.title, request.initialText, request.fileFilter});
  if (inputAnswers_.empty()) {
    ADD_FAILURE() << "unexpected input box: " << request.prompt;
    return std::nullopt;
  }
  auto answer = std::move(inputAnswers_.front());
  inputAnswers_.pop_front();
  return answer;
}

int ScriptedDialogs::RunPopupMenu(QWidget*, const platform::Menu& menu) {
  MenuRecord record;
  // The index returned is a position in this flattened list: for a menu A, Sub(B, C) the list is
  // A, Sub, B, C, so answering "C" returns 3.
  for (const auto& [item, depth] : platform::FlattenMenu(menu)) {
    record.captions.push_back(item->caption);
    record.depths.push_back(depth);
  }
  menus_.push_back(record);
  if (menuAnswers_.empty()) {
    ADD_FAILURE() << "unexpected pop-up menu";
    return -1;
  }
  auto answer = std::move(menuAnswers_.front());
  menuAnswers_.pop_front();
  if (!answer) return -1;
  for (size_t i = 0; i < record.captions.size(); ++i) {
    // The first matching caption wins when captions repeat.
    if (record.captions[i] == *answer) return static_cast<int>(i);
  }
  ADD_FAILURE() << "the menu has no item " << *answer;
  return -1;
}

std::optional<platform::Rgb> ScriptedDialogs::RunColorDialog(const platform::ColorDialogRequest& request) {
  colorDialogs_.push_back({request.owner});
  if (colorAnswers_.empty()) {
    ADD_FAILURE() << "unexpected colour dialog";
    return std::nullopt;
  }
  const std::optional<platform::Rgb> answer = colorAnswers_.front();
  colorAnswers_.pop_front();
  return answer;
}

void ScriptedDialogs::RunFindDialog(QWidget*, const std::function<bool(const platform::FindQuery&)>& findNext) {
  FindDialogRecord record;
  // With no answer findNext is never called, yet an empty record is still added, so findDialogs()
  // counts every opening.
  if (findAnswers_.empty()) {
    ADD_FAILURE() << "unexpected find dialog";
  } else {
    const std::vector<platform::FindQuery> presses = std::move(findAnswers_.front());
    findAnswers_.pop_front();
    // One result per press, in press order.
    for (const platform::FindQuery& press : presses) record.found.push_back(findNext(press));
  }
  findDialogs_.push_back(std::move(record));
}

}  // namespace testsupport
