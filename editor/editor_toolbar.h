// The editor's toolbar 工具条1 above the editor on the main window: 22 records (18 buttons, 4 separators
// and the drop-down button 插入表格) with pictures from the program's own image list of 23 images of
// 16 x 15 pixels. The buttons run the editor's commands: the clipboard, alignment, bold and italic,
// hyperlink and the two colours and the font size are the very handlers of the context menu; underline,
// font by name and picture are commands of the editing control; and four are the toolbar's own: the
// entry's background music, the flash tag, the export of the document as a .doc file, and the table
// menu on the drop-down part of 插入表格.
//
// Every file button stops when its dialog is cancelled, so a cancel changes nothing. The flash tag goes
// into the HTML mirror brought up to date first, at the start of the body, with the file's path escaped
// as an attribute value; the document then loads from the mirror. The export writes the document's HTML
// as GB18030 bytes declaring that character set, and says so when the file cannot be written.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/entry_editor.h"
#include "platform/dialogs.h"
#include "platform/music_player.h"
#include "platform/observable.h"
#include "platform/toolbar.h"
#include "platform/window.h"

namespace editor {

// The character set of an exported document's bytes, and the one it declares.
inline constexpr char kExportCharset[] = "gb18030";
// Where the toolbar stands on the main window: over the top of the editor's page.
inline constexpr platform::Place kToolbarPlace{358, 201, 634, 25};

// The main window's units that the toolbar's own buttons use.
struct ToolbarLinks {
  platform::CommonDialog& musicDialog;           // 通用对话框1, "*.mp3|*.mp3|所有文件|*.*"
  platform::CommonDialog& flashDialog;           // 通用对话框3, "*.swf|*.swf"
  platform::Observable<std::string>& musicPath;  // 编辑框1: each write plays the file
  platform::MusicPlayer& music;
};

class EditorToolbar {
 public:
  EditorToolbar(EntryEditor& editor, ToolbarLinks links);
  EditorToolbar(const EditorToolbar&) = delete;
  EditorToolbar& operator=(const EditorToolbar&) = delete;

  // Makes the toolbar on the window; run on every load of the main window.
  void Build(platform::Window& window);

  // ButtonClicked: runs the record's action; separators, 插入表格's face and numbers outside the
  // records do nothing.
  void RunToolbarCommand(int index);
  // DropDownClicked: the table menu at the mouse.
  void PopupTableMenu();

  // The toolbar's own actions.
  void ToggleUnderline();
  // "字体设置": the font dialog; only the chosen face name is applied.
  void SetFontName();
  // "插入图片": the control asks for the picture.
  void InsertPicture();
  // "插入音乐": the chosen file becomes the entry's music and plays at once, 100 times.
  void ChooseEntryMusic();
  // "插入flash": the flash tag of the chosen file at the start of the document's body.
  void InsertFlash();
  // "导出Word": the document written to the chosen file.
  void ExportDocument();

  platform::Toolbar toolbar;              // 工具条1
  platform::CommonDialog fontDialog;      // 通用对话框8
  platform::CommonDialog exportDialog;    // 通用对话框4, "*.doc|*.doc"
  std::string flashPath;                  // 编辑框2: the last flash file chosen
  std::string flashTag;                   // flash插入: the last flash tag made

 private:
  struct Record {
    platform::ToolbarRecord look;
    std::function<void()> action;  // none for separators and 插入表格's face
  };

  EntryEditor& editor_;
  ToolbarLinks links_;
  std::vector<Record> records_;
  platform::Window* window_ = nullptr;
};

}  // namespace editor
