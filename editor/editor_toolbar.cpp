/*
 * Builds the toolbar's record list and routes its clicks either to the entry editor or to the
 * toolbar's own dialog-driven actions. The constructor fills records_ once, pairing each button's
 * look with an action, and wires ButtonClicked and DropDownClicked. Build later hands the same
 * looks, in the same order, to the control, so a clicked index is a position in records_. The
 * actions hold references to the editor and to this toolbar.
 */
#include "editor/editor_toolbar.h"

#include "editor/document_html.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resources/program_resources.h"

namespace editor {
namespace {

namespace cmd = platform::editcmd;
namespace opt = platform::execopt;
using Kind = platform::ToolbarRecord::Kind;

// How many times the chosen music file plays.
constexpr int kMusicPlayCount = 100;

}  // namespace

// The dialogs are configured here, before any button can show them.
EditorToolbar::EditorToolbar(EntryEditor& editor, ToolbarLinks links) : editor_(editor), links_(links) {
  fontDialog.kind = platform::CommonDialog::Kind::Font;
  exportDialog.kind = platform::CommonDialog::Kind::Save;
  exportDialog.filter = "*.doc|*.doc";
  exportDialog.defaultExtension = "doc";

  // The image number picks a picture from the image resource given in Build. Separators carry -1
  // as their image number.
  auto button = [](const char* text, int image) { return platform::ToolbarRecord{Kind::Button, image, text}; };
  const platform::ToolbarRecord separator{Kind::Separator, -1};
  // Handlers that the editor owns capture it as e; actions that need the toolbar's dialogs or
  // links capture this.
  EntryEditor& e = editor_;
  records_ = {
      {button("剪切", 4), [&e] { e.CutText(); }},
      {button("复制", 5), [&e] { e.CopyText(); }},
      {button("粘贴", 6), [&e] { e.PasteText(); }},
      {separator, nullptr},
      {button("左对齐", 1), [&e] { e.AlignLeft(); }},
      {button("居中", 2), [&e] { e.AlignCenter(); }},
      {button("右对齐", 3), [&e] { e.AlignRight(); }},
      {separator, nullptr},
      {button("加粗", 7), [&e] { e.ToggleBold(); }},
      {button("倾斜", 8), [&e] { e.ToggleItalic(); }},
      {button("下划线", 9), [this] { ToggleUnderline(); }},
      {button("字体颜色", 10), [&e] { e.SetTextForeColor(); }},
      {button("背景颜色", 13), [&e] { e.SetTextBackColor(); }},
      {button("字体大小", 19), [&e] { e.SetTextFontSize(); }},
      {button("字体设置", 21), [this] { SetFontName(); }},
      {separator, nullptr},
      {button("加入超连接", 14), [&e] { e.InsertHyperlink(); }},
      {button("插入图片", 12), [this] { InsertPicture(); }},
      {button("插入音乐", 16), [this] { ChooseEntryMusic(); }},
      {button("插入flash", 18), [this] { InsertFlash(); }},
      // The face does nothing; the drop-down part opens the table menu. A new row starts after it.
      {{Kind::DropDown, 11, "插入表格", true}, nullptr},
      {button("导出Word", 20), [this] { ExportDocument(); }},
  };
  toolbar.ButtonClicked = [this](int index) { RunToolbarCommand(index); };
  toolbar.DropDownClicked = [this](int) { PopupTableMenu(); };
}

void EditorToolbar::Build(platform::Window& window) {
  window_ = &window;
  platform::ToolbarDesign design{
      .place = kToolbarPlace,
      .backColor = 0xF5F5F8,
      .images = resources::ResourceBytes(":/editor/toolbar.png"),
      .imageWidth = 16,
      .imageHeight = 15,
  };
  // Only the looks go to the control, in records_ order, which keeps the control's indexes equal
  // to the record indexes.
  for (const Record& record : records_) design.records.push_back(record.look);
  toolbar.Create(window, design);
}

void EditorToolbar::RunToolbarCommand(int index) {
  // The int is checked before the size_t cast, so a negative index cannot wrap to a huge position.
  if (index < 0 || index >= static_cast<int>(records_.size())) return;
  const std::function<void()>& action = records_[static_cast<size_t>(index)].action;
  if (action) action();
}

void EditorToolbar::PopupTableMenu() { editor_.PopupTableMenu(); }

void EditorToolbar::ToggleUnderline() { editor_.ExecCommand(cmd::kUnderline, opt::kPromptUser); }

void EditorToolbar::InsertPicture() { editor_.ExecCommand(cmd::kImage, opt::kPromptUser); }

void EditorToolbar::SetFontName() {
  if (!platform::ShowCommonDialog(fontDialog)) return;
  editor_.ExecCommand(cmd::kSetFontName, opt::kPromptUser, fontDialog.font.family);
}

void EditorToolbar::ChooseEntryMusic() {
  if (!platform::ShowCommonDialog(links_.musicDialog)) return;
  // The path's own change handler starts the file once; then it plays again, 100 times.
  links_.musicPath.Set(links_.musicDialog.fileName);
  links_.music.PlayMp3(links_.musicPath.Get(), kMusicPlayCount);
}

void EditorToolbar::InsertFlash() {
  if (!platform::ShowCommonDialog(links_.flashDialog)) return;
  // flashPath and flashTag are public fields that keep their values afterwards, and they are set
  // even when the mirror sync below fails.
  flashPath = links_.flashDialog.fileName;
  flashTag = FlashTag(flashPath);
  // The mirror takes the document as it is now, so that nothing typed since its last copy is lost when
  // the document is loaded from it.
  if (!editor_.SyncHtmlMirror()) return;
  platform::Observable<std::string>& mirror = editor_.htmlMirror();
  std::string html = mirror.Get();
  // The tag goes at the mirror text's body start, e.g. right behind <body ...>. A fragment with
  // none of the tags BodyContentStart looks for gets it at offset 0.
  html.insert(BodyContentStart(html), flashTag);
  mirror.Set(html);
  // The editor is reloaded from the mirror's own value, so both hold the same text.
  editor_.SetHtml(mirror.Get());
}

void EditorToolbar::ExportDocument() {
  if (!platform::ShowCommonDialog(exportDialog)) return;
  const std::string& path = exportDialog.fileName;
  // An unreadable document stops the export before the file is written.
  const std::optional<std::string> html = editor_.Html();
  if (!html) {
    platform::Tell("导出失败：日记的内容没能读出来，请稍后再试。", platform::Icon::Warning, "提示");
    return;
  }
  // WithCharsetDeclared removes any existing declarations, so the written text declares only
  // kExportCharset.
  const platform::Bytes bytes = platform::ToBytes(WithCharsetDeclared(*html, kExportCharset));
  if (!platform::WriteWholeFile(path, bytes)) {
    platform::Tell("导出失败：无法写入文件“" + path + "”。\n请换一个文件夹或文件名再试。", platform::Icon::Warning,
                   "提示");
  }
}

}  // namespace editor
