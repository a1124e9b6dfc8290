/*
 * Holds the editing control and its menus, forwards each menu and toolbar command to the control,
 * and keeps the main window's HTML mirror following the document. Changes reach the mirror by
 * three paths, all ending in CopyToMirror. On DocumentChanged, the single-shot followTimer_ times
 * out and reads without waiting. A mouse move reads any unread changes at once, or recopies the
 * last read text when the mirror differs. SyncHtmlMirror stops the timer and reads immediately.
 * copyPending_ allows only one asynchronous read at a time, and Working gates every copy on a
 * loaded window and a live control.
 */
#include "editor/entry_editor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "editor/editor_toolbar.h"
#include "platform/text.h"

namespace editor {
namespace {

namespace cmd = platform::editcmd;
namespace opt = platform::execopt;

// How long the feed lets a burst of changes settle before it copies the document.
constexpr int kFollowDelayMs = 250;

// The whole number a typed text stands for: its leading decimal number, truncated; 0 for none.
std::int32_t WholeNumber(const std::string& text) {
  const double value = platform::ToNumber(text);
  // A NaN result maps to 0.
  if (std::isnan(value)) return 0;
  // Truncation goes toward zero (3.9 gives 3, -2.5 gives -2). The clamp to the int32 range keeps
  // the cast defined for huge values.
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace

// The macros join string literals at compile time: three rows of three cells, each 189 wide and
// holding a paragraph with a non-breaking space, with every line ending in CRLF.
#define TABLE_CELL "    <td width=\"189\" valign=\"top\"><p>&nbsp;</p></td>\r\n"
#define TABLE_ROW "  <tr>\r\n" TABLE_CELL TABLE_CELL TABLE_CELL "  </tr>\r\n"
const char kTableTemplate[] =
    "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\">\r\n" TABLE_ROW TABLE_ROW TABLE_ROW "</table>";
#undef TABLE_ROW
#undef TABLE_CELL

EntryEditor::EntryEditor(platform::Observable<std::string>& htmlMirror) : htmlMirror_(htmlMirror) {
  contextMenu.items = {
      {"剪切", [this] { CutText(); }},
      {"复制", [this] { CopyText(); }},
      {"粘贴", [this] { PasteText(); }},
      {"全选", [this] { SelectAllText(); }},
      {"查找", [this] { FindInEntry(); }},
      {"插入超链接", [this] { InsertHyperlink(); }},
      {"删除超链接", [this] { RemoveHyperlink(); }},
      {"-", nullptr},
      {"文本颜色", [this] { SetTextForeColor(); }},
      {"文本大小", [this] { SetTextFontSize(); }},
      {"粗体", [this] { ToggleBold(); }},
      {"斜体", [this] { ToggleItalic(); }},
      {"文本背景", [this] { SetTextBackColor(); }},
      {"项目符号", [this] { ToggleBullets(); }},
      {"-", nullptr},
      {"左对齐", [this] { AlignLeft(); }},
      {"右对齐", [this] { AlignRight(); }},
      {"居中对齐", [this] { AlignCenter(); }},
  };
  tableMenu.items = {
      {"插入表格", [this] { InsertTable(); }},
      {"插入列", [this] { InsertTableColumn(); }},
      {"删除列", [this] { DeleteTableColumns(); }},
      {"拆分单元格", [this] { SplitTableCell(); }},
      {"合并单元格", [this] { MergeTableCells(); }},
      {"插入行", [this] { InsertTableRow(); }},
      {"删除行", [this] { DeleteTableRows(); }},
  };
  // The handlers are wired here, before Build creates the control.
  editorControl.RightButtonDown = [this](int, int, int) { PopupEditorContextMenu(); };
  editorControl.MouseMoved = [this](int, int, int) { FollowOnMouseMove(); };
  editorControl.DocumentChanged = [this] { FollowDocument(); };
  // Single-shot, and FollowDocument does not restart a running timer, so it fires once per burst,
  // 250 ms after the first change.
  followTimer_.setSingleShot(true);
  followTimer_.setInterval(kFollowDelayMs);
  followTimer_.callOnTimeout([this] { CopyDocumentSoon(); });
}

void EntryEditor::Build(platform::Window& window) {
  window_ = &window;
  constexpr platform::Place kPagePlace{353, 212, 639, 470};
  // The toolbar stands over the page's top edge; the document starts below it.
  constexpr int kToolbarFoot = kToolbarPlace.top + kToolbarPlace.height;
  editorControl.Create(window, {.place = kPagePlace,
                                .startLater = startPageLater,
                                .topInset = kToolbarFoot - kPagePlace.top});
  previewButton.Create(window, {.place = {835, 202, 58, 24}, .caption = "浏览/编辑", .tip = "日记预览或编辑"});
  previewButton.Clicked = [this] { ToggleBrowseMode(); };
}

void EntryEditor::StartPage() {
  // Does nothing until the window is loaded and the control exists.
  if (Working()) editorControl.StartPage();
}

// --- The document

std::optional<std::string> EntryEditor::Html() { return editorControl.ReadDocument(); }

void EntryEditor::SetHtml(const std::string& html) { editorControl.SetDocumentHTML(html); }

void EntryEditor::SetBrowseMode(bool browse) {
  editorControl.SetMode(browse ? platform::EditorMode::Browse : platform::EditorMode::Edit);
}

// window_ stays null until Build, so everything gated on Working does nothing before then.
bool EntryEditor::Working() const { return window_ && window_->IsLoaded() && editorControl.widget(); }

bool EntryEditor::SyncHtmlMirror() {
  // Before Build, or without a loaded window, there is nothing to read, and that counts as up to
  // date.
  if (!Working()) return true;
  // Stopping the timer first keeps its pending timeout from starting a second read right after
  // this one.
  followTimer_.stop();
  // A failed read returns before CopyToMirror, so the mirror keeps its old text; a successful one
  // is copied from the last read text.
  if (!editorControl.ReadDocument()) return false;
  CopyToMirror();
  return true;
}

void EntryEditor::FollowDocument() {
  // A running timer is left alone, so further changes in the same burst do not push the copy
  // later.
  if (!followTimer_.isActive()) followTimer_.start();
}

void EntryEditor::FollowOnMouseMove() {
  if (!Working()) return;
  // Unread changes skip the timer's wait and go straight to an asynchronous read.
  if (editorControl.HasUnreadChanges()) {
    followTimer_.stop();
    CopyDocumentSoon();
  } else if (!copyPending_ && htmlMirror_.Get() != editorControl.LastReadHTML()) {
    CopyToMirror();
  }
}

void EntryEditor::CopyDocumentSoon() {
  // A request made while a read is in flight is dropped. The flag clears in the callback whether
  // or not the read succeeded.
  if (copyPending_) return;
  copyPending_ = true;
  editorControl.ReadSoon([this](bool read) {
    copyPending_ = false;
    if (read) CopyToMirror();
  });
}

void EntryEditor::CopyToMirror() {
  if (!Working()) return;
  const std::string& html = editorControl.LastReadHTML();
  // Comparing first avoids a Set, and with it the mirror's change handlers, when the text is
  // unchanged.
  if (htmlMirror_.Get() != html) htmlMirror_.Set(html);
}

// --- Commands

void EntryEditor::ExecCommand(int command, int option, const platform::CommandValue& value) {
  editorControl.ExecCommand(command, option, value);
}

std::optional<std::int32_t> EntryEditor::PickColor(platform::Window& window) {
  const std::optional<platform::Rgb> chosen = platform::ShowColorDialog({.owner = window.widget()});
  if (!chosen) return std::nullopt;
  const platform::Rgb rgb = *chosen;
  // 0xRRGGBB to 0x00BBGGRR.
  return static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

void EntryEditor::PopupEditorContextMenu() {
  // Before Build, or while the window is not loaded, no menu is shown.
  if (window_ && window_->IsLoaded()) platform::PopupMenu(*window_, contextMenu);
}

void EntryEditor::PopupTableMenu() {
  if (window_ && window_->IsLoaded()) platform::PopupMenu(*window_, tableMenu);
}

void EntryEditor::CutText() { ExecCommand(cmd::kCut, opt::kPromptUser); }
void EntryEditor::CopyText() { ExecCommand(cmd::kCopy, opt::kPromptUser); }
void EntryEditor::PasteText() { ExecCommand(cmd::kPaste, opt::kPromptUser); }
void EntryEditor::SelectAllText() { ExecCommand(cmd::kSelectAll, opt::kPromptUser); }
void EntryEditor::FindInEntry() { ExecCommand(cmd::kFindText, opt::kPromptUser); }
void EntryEditor::InsertHyperlink() { ExecCommand(cmd::kHyperlink, opt::kPromptUser); }
void EntryEditor::RemoveHyperlink() { ExecCommand(cmd::kUnlink, opt::kPromptUser); }
void EntryEditor::ToggleBold() { ExecCommand(cmd::kBold, opt::kPromptUser); }
void EntryEditor::ToggleItalic() { ExecCommand(cmd::kItalic, opt::kPromptUser); }
void EntryEditor::ToggleBullets() { ExecCommand(cmd::kUnorderedList, opt::kDoDefault); }
void EntryEditor::AlignLeft() { ExecCommand(cmd::kJustifyLeft, opt::kPromptUser); }
void EntryEditor::AlignRight() { ExecCommand(cmd::kJustifyRight, opt::kPromptUser); }
void EntryEditor::AlignCenter() { ExecCommand(cmd::kJustifyCenter, opt::kPromptUser); }

void EntryEditor::SetTextForeColor() {
  // Without a window there is no owner for the colour dialog, so nothing is asked.
  if (!window_) return;
  const std::optional<std::int32_t> color = PickColor(*window_);
  if (!color) return;
  ExecCommand(cmd::kSetForeColor, opt::kDoDefault, *color);
}

void EntryEditor::SetTextBackColor() {
  if (!window_) return;
  const std::optional<std::int32_t> color = PickColor(*window_);
  if (!color) return;
  ExecCommand(cmd::kSetBackColor, opt::kDoDefault, *color);
}

void EntryEditor::SetTextFontSize() {
  const std::optional<std::string> typed =
      platform::ShowInputBox("请输入字体大小,范围在1-7之间,默认大小3！", "提示", "3");
  if (!typed) return;
  // A cancelled box changes nothing; otherwise the typed text is passed as WholeNumber's truncated
  // int.
  ExecCommand(cmd::kSetFontSize, opt::kDoDefault, WholeNumber(*typed));
}

// The template goes in as markup at the caret rather than through a command of the control.
void EntryEditor::InsertTable() { editorControl.InsertHTML(kTableTemplate); }
void EntryEditor::InsertTableColumn() { ExecCommand(cmd::kInsertColumn, opt::kDoDefault); }
void EntryEditor::DeleteTableColumns() { ExecCommand(cmd::kDeleteColumns, opt::kDoDefault); }
void EntryEditor::SplitTableCell() { ExecCommand(cmd::kSplitCell, opt::kDoDefault); }
void EntryEditor::MergeTableCells() { ExecCommand(cmd::kMergeCells, opt::kPromptUser); }
void EntryEditor::InsertTableRow() { ExecCommand(cmd::kInsertRow, opt::kDoDefault); }
void EntryEditor::DeleteTableRows() { ExecCommand(cmd::kDeleteRows, opt::kDoDefault); }

void EntryEditor::ToggleBrowseMode() {
  // Any mode other than Browse counts as editing, so the toggle switches it to Browse.
  SetBrowseMode(editorControl.Mode() != platform::EditorMode::Browse);
}

}  // namespace editor
