// The entry editor on the main window: the HTML editing control that holds the entry being written
// (网页编辑框1), its context menu (鼠标右键) and the table menu (菜单) with their commands, the browse/edit
// button (预览按钮), the colour dialog and the font-size box, and the feed that keeps the main window's
// HTML mirror a copy of the document.
//
// The mirror follows every change of the document: the editing control reports each change, and a
// burst of changes is copied once, a quarter of a second after it began (so the mirror, and with it the
// draft file, is at most about half a second behind the editor). A mouse move over the editor copies at
// once what has not been copied yet (and puts the document back into a mirror that someone emptied);
// with nothing changed it costs next to nothing. SyncHtmlMirror brings the mirror up to date before
// anyone reads it (saving, the flash insertion, the end of the run). The editor writes the mirror only
// while its window is loaded, and only when the text differs. A document that cannot be read (the page
// does not answer in time) never reaches the mirror: the mirror, and with it the draft, keeps what it
// held, and those who asked learn that the read failed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <QTimer>

#include "platform/dialogs.h"
#include "platform/html_editor_control.h"
#include "platform/observable.h"
#include "platform/units.h"
#include "platform/window.h"

namespace editor {

// The table that "插入表格" puts at the caret: three rows of three cells, border 1, 588 bytes.
extern const char kTableTemplate[];

class EntryEditor {
 public:
  // The mirror belongs to the main window; the editor keeps it a copy of the document.
  explicit EntryEditor(platform::Observable<std::string>& htmlMirror);
  EntryEditor(const EntryEditor&) = delete;
  EntryEditor& operator=(const EntryEditor&) = delete;

  // Makes the editor's units on the window; run on every load of the main window.
  void Build(platform::Window& window);
  // Set before Build: the editing control's page (the start of the web engine) waits for StartPage
  // instead of starting with Build. The control keeps a document written meanwhile.
  bool startPageLater = false;
  // Starts the editing control's page that Build left for later; nothing when it has started.
  void StartPage();

  // The document, as the main window reaches it; nothing when it cannot be read.
  std::optional<std::string> Html();
  void SetHtml(const std::string& html);
  void SetBrowseMode(bool browse);
  // Brings the HTML mirror up to date with the document at once; false (the mirror as it was) when the
  // document cannot be read.
  bool SyncHtmlMirror();
  // The main window's HTML mirror that the editor keeps.
  platform::Observable<std::string>& htmlMirror() { return htmlMirror_; }

  // Runs a command of the editing control; the toolbar's commands go through here too.
  void ExecCommand(int command, int option, const platform::CommandValue& value = {});
  // The colour dialog, modal to the window: the chosen colour as a COLORREF (0x00BBGGRR); nothing when
  // none was chosen.
  std::optional<std::int32_t> PickColor(platform::Window& window);

  // RightButtonDown of the editor: pops the context menu up at the mouse.
  void PopupEditorContextMenu();
  // Pops the table menu up at the mouse (the toolbar's drop-down button).
  void PopupTableMenu();

  // The context menu's commands.
  void CutText();
  void CopyText();
  void PasteText();
  void SelectAllText();
  void FindInEntry();
  void InsertHyperlink();
  void RemoveHyperlink();
  void SetTextForeColor();
  void SetTextFontSize();
  void ToggleBold();
  void ToggleItalic();
  void SetTextBackColor();
  void ToggleBullets();
  void AlignLeft();
  void AlignRight();
  void AlignCenter();

  // The table menu's commands.
  void InsertTable();
  void InsertTableColumn();
  void DeleteTableColumns();
  void SplitTableCell();
  void MergeTableCells();
  void InsertTableRow();
  void DeleteTableRows();

  // "浏览/编辑": browse mode on or off.
  void ToggleBrowseMode();

  platform::HtmlEditorControl editorControl;  // 网页编辑框1
  platform::Button previewButton;             // 预览按钮, "浏览/编辑"
  platform::Menu contextMenu;                 // 鼠标右键
  platform::Menu tableMenu;                   // 菜单

 private:
  // A change of the document was reported: it is copied once the burst has settled a little.
  void FollowDocument();
  // MouseMoved of the editor: copies at once what has not been copied yet.
  void FollowOnMouseMove();
  // Reads the document without waiting, then copies it.
  void CopyDocumentSoon();
  // Writes the document as last read into the mirror when it differs.
  void CopyToMirror();
  bool Working() const;

  platform::Observable<std::string>& htmlMirror_;
  platform::Window* window_ = nullptr;
  QTimer followTimer_;
  bool copyPending_ = false;
};

}  // namespace editor
