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
// steps of the start-up, after the login), EndParts (their steps at the end of a run), AfterLayoutPass
// (the caption buttons' part of a resize). The end of a run closes every other window itself, from the
// toolkit's list of loaded windows (platform::UnloadAllWindows), so no window needs a callback for it. What the user asks for on the window that another feature does (the user settings,
// the skin, the about window, the online tools, a web page, the tray menu) goes out through callbacks
// too: OpenUserSettings, OpenSkinSettings, OpenAbout, PopupOnlineTools, OpenPage, PopupTrayMenu.
//
// Its own work is split by concept: the entry list with its queries and sorting (EntryList), the entry
// form with its pictures and music (EntryForm), and the commands that write entries (EntryCommands).
// The window itself holds the frame around them: the panels and strips, the side links, the caption
// buttons, the background picture of the skin and the tray icon. Units whose behaviour another feature
// supplies (the caption buttons but 关闭) are public members whose events that feature sets.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frame/anchor_layout.h"
#include "frame/skin_settings.h"
#include "frame/window_background.h"
#include "platform/dialogs.h"
#include "platform/music_player.h"
#include "platform/observable.h"
#include "platform/tray_icon.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_store.h"
#include "workspace/entry_commands.h"
#include "workspace/draft_file.h"
#include "workspace/entry_document.h"
#include "workspace/entry_form.h"
#include "workspace/entry_list.h"

class QWidget;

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
  // The other features' steps at the end of a run, run by ShutdownStore after the diary's.
  std::function<void()> EndParts;
  // Runs after the layout pass of each change of the window's size (the caption buttons' widths while
  // the window is maximised).
  std::function<void()> AfterLayoutPass;
  // "打 印": opens the print window for the entry in the editor.
  std::function<void()> OpenPrintWindow;

  // What the user asked for through the side links and the tray icon; the program opens it.
  std::function<void()> OpenUserSettings;  // "用户设置"
  std::function<void()> OpenSkinSettings;  // "皮肤设置"
  std::function<void()> OpenAbout;         // "关于日记"
  std::function<void()> PopupOnlineTools;  // "在线工具": its menu at the mouse
  // The side links that open a web page.
  enum class Page { UsageHelp, Forum, LiteEdition, DiarySite };  // 使用帮助, 官方论坛, 下载精简版, 官方网站
  std::function<void(Page)> OpenPage;
  // Any mouse action on the tray icon: its menu.
  std::function<void()> PopupTrayMenu;

  // The user's name at the left: "<name>日记本".
  void ShowUserName(const std::string& name);

  // Created: hides the window, runs the login, then prepares the window for work. After an abandoned or
  // refused login the window is already destroyed and nothing more happens.
  void InitMainWindow();
  // "关闭": asks, then ends the run and empties the draft.
  void ConfirmExit();
  // The tray menu's exit: ends the run at once, keeping the draft.
  void ExitWithoutAsking();
  // Destroying: the editor's document into the mirror (and so the draft) while the editor is still
  // there, the music stopped, the tray icon taken away, then the diary's steps at the end of a run, then
  // the other features' (EndParts).
  void ShutdownStore();

  // The main window's own start-up after an accepted login: the steps of StartUpSteps, in their order.
  // The entry list stays empty until the user reloads it or runs a query.
  void PrepareForWork();
  // One step of the start-up: its name and its work.
  struct StartUpStep {
    std::string name;
    std::function<void()> run;
  };
  // The start-up's steps in their order: "registrations" (the 22 units that follow the window's size
  // registered with the anchor layout, where the window was designed), "skin" (Skin.ini written when
  // missing, its picture, mode and border colour applied), "pictures" (the entry form's default mood and
  // weather), "date" (the entry's date text from the date box, today), "dialogs" (the three file dialogs
  // pointed at the program folder), "tray" (the tray icon) and "draft" (the draft put back into the
  // mirror and the editor).
  std::vector<StartUpStep> StartUpSteps();
  // The registrations of the units that follow the window's size, in the order of every layout pass.
  void RegisterAnchoredUnits();
  // The units that take the border colour of the skin.
  frame::BorderColorTargets BorderColorTargets();

  // The units that other features make on this window (through `parts`), for the anchor layout and the
  // re-stacking of the lower left panel: each returns the unit's widget, or null while that feature has
  // none (the unit is then left out).
  std::function<QWidget*()> EditorUnit;       // the editor control (网页编辑框1), 353, 212, 639 x 470
  std::function<QWidget*()> ToolbarUnit;      // the editor's toolbar (工具条1), 358, 201, 634 x 25
  std::function<QWidget*()> AdvertPaneUnit;   // the advert pane (超文本浏览框1), 0, 656, 300 x 60

  platform::Window window;

  // The editor's document, reached through the functions the program connects to the editor.
  EntryDocument document;
  // The units that follow the window's size; replayed by the Resized handler.
  frame::AnchorLayout anchorLayout;

  // The HTML of the editor's document as last copied; each change rewrites the draft file. The editor
  // keeps it up to date; saving a new entry reads it.
  platform::Observable<std::string> htmlMirror;
  // The draft file `bak`: rewritten on every change of the mirror, put back into the editor at the start.
  DraftFile draftFile;

  // The window's units.
  platform::PictureBox sidePicture;          // the picture of the lower left panel
  platform::Label sidePanel;                 // the white label under it
  platform::TransparentLabel userNameLabel;  // "岚\n笺\n日\n记\n本", then "<name>日记本"
  platform::Button closeButton;              // "Χ", the caption button that ends the program

  platform::Label editingPanel;              // the panel behind the list, the form and the editor (标签3)
  platform::Label divider;                   // between the list and the editor (标签4)
  platform::Label leftStrip;                 // the frame strips: left (标签7), right (标签8), top (标签9)
  platform::Label rightStrip;
  platform::Label topStrip;
  platform::Label bottomLeftStrip;           // under the lower left panel (标签11)
  platform::Button minimizeButton;           // "-", caption button
  platform::Button maximizeButton;           // "口", caption button
  platform::Button printButton;              // "打 印": OpenPrintWindow
  // The side links of the lower left panel; a click reports what it asks for (OpenUserSettings, ...).
  platform::TransparentLabel userSettingsLink;  // "用户设置"
  platform::TransparentLabel skinSettingsLink;  // "皮肤设置"
  platform::TransparentLabel usageHelpLink;     // "使用帮助"
  platform::TransparentLabel onlineToolsLink;   // "在线工具"
  platform::TransparentLabel forumLink;         // "官方论坛"
  platform::TransparentLabel aboutLink;         // "关于日记"
  platform::TransparentLabel liteEditionLink;   // "下载精简版"
  platform::TransparentLabel diarySiteLink;     // "官方网站"

  // The open-file dialogs of the editor's commands, pointed at the program folder at start-up: music
  // ("*.mp3"), a spare one without a filter, and flash ("*.swf").
  platform::CommonDialog musicDialog;
  platform::CommonDialog spareDialog;
  platform::CommonDialog flashDialog;

  // The skin's background picture, drawn under every unit.
  frame::WindowBackground background;
  // The program's icon in the tray from the start-up on; its events report PopupTrayMenu.
  platform::TrayIcon trayIcon;
  // The entry's background music.
  platform::MusicPlayer music;

  EntryForm entryForm;
  EntryList entryList;
  EntryCommands entryCommands;

 private:
  // Ends the run: the window destroyed (the store's end steps run), the draft emptied unless it is kept,
  // then every other window that is still open.
  void EndRun(bool keepDraft);
  // Creates the window's own units, after the lower left panel and 关闭, before the other features'.
  void BuildOwnUnits();

  store::DiaryStore& diary_;
};

}  // namespace workspace
