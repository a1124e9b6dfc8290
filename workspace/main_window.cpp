#include "workspace/main_window.h"

#include "frame/layout_pass.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resources/program_resources.h"

namespace workspace {

MainWindow::MainWindow(store::DiaryStore& diary)
    : window(platform::WindowDesign{
          .title = "岚笺日记本 v2012 0225原版",
          .width = 1001,
          .height = 688,
          .frameless = true,
          .visible = false,
          .backgroundColor = 0xFFFFFF,
          .icon = resources::ProgramIconPath(),
      }),
      draftFile(diary.programFolder(), htmlMirror),
      entryForm(diary, document, music),
      entryList(diary, entryForm),
      entryCommands(diary, entryForm, entryList, document, htmlMirror),
      diary_(diary) {
  musicDialog.filter = "*.mp3|*.mp3|所有文件|*.*";
  flashDialog.filter = "*.swf|*.swf";
  flashDialog.defaultExtension = "swf";
  window.Build = [this] {
    // The lower left panel first: the units created later stand above it (the user's name caption).
    sidePanel.Create(window, {.place = {0, 414, 168, 248}, .backColor = 0xFFFFFF});
    sidePicture.Create(window, {.place = {-91, 336, 275, 351}});
    sidePicture.SetPicture(resources::ResourceBytes(":/window/side_picture.png"));
    userNameLabel.Create(window, {.place = {3, 418, 155, 32}, .caption = "岚\n笺\n日\n记\n本"});
    closeButton.Create(window, {.place = {966, 5, 30, 22},
                                .caption = "Χ",
                                .tip = "关闭日记",
                                .font = {.family = "方正姚体", .pixelSize = 16, .bold = true},
                                .textColor = 0xFFFFFF});
    closeButton.Clicked = [this] { ConfirmExit(); };
    BuildOwnUnits();
    for (const auto& makePart : parts) makePart(window);
    // The editor's toolbar spans the row of 保 存 and 修 改: they stay above it.
    entryCommands.saveButton.widget()->raise();
    entryCommands.changeButton.widget()->raise();
  };
  window.Created = [this] { InitMainWindow(); };
  window.Destroying = [this] { ShutdownStore(); };
  window.Resized = [this] {
    // The advert pane joins the re-stacking once it exists.
    frame::RelayoutMainWindow(anchorLayout, window.widget(), sidePicture.widget(), sidePanel.widget(),
                              AdvertPaneUnit ? AdvertPaneUnit() : nullptr);
    if (AfterLayoutPass) AfterLayoutPass();
  };
  window.Moved = [this] { frame::FixMaximizedHeight(window.widget()); };
  trayIcon.TrayEvent = [this] {
    if (PopupTrayMenu) PopupTrayMenu();
  };
}

void MainWindow::ShowUserName(const std::string& name) { userNameLabel.SetCaption(name + "日记本"); }

void MainWindow::InitMainWindow() {
  window.SetVisible(false);
  if (RunLogin) RunLogin();
  // An abandoned or refused login has destroyed the window and the program is ending: nothing more may
  // happen (no connection, no tray icon, the draft file untouched).
  if (!window.IsLoaded()) return;

  // The start-up on the now visible window: the anchor layout registrations, the skin, the entry form's
  // defaults, the dialogs' folders, the tray icon and the draft restore; then the other features' steps.
  PrepareForWork();
  if (StartParts) StartParts();
}

void MainWindow::ConfirmExit() {
  if (!platform::Ask(platform::Icon::Question, platform::Buttons::YesNo, "真的要退出吗？“是”或“否”。", "退出")) {
    return;
  }
  EndRun(/*keepDraft=*/false);
}

void MainWindow::ExitWithoutAsking() { EndRun(/*keepDraft=*/true); }

void MainWindow::EndRun(bool keepDraft) {
  platform::DestroyWindow(window);
  // Emptying the HTML mirror empties the draft file: the close button's exit keeps no unsaved text.
  if (!keepDraft) htmlMirror.Set("");
  // Every other window is modal and must not outlive the main window; they close once the draft is
  // settled.
  platform::UnloadAllWindows();
}

void MainWindow::ShutdownStore() {
  // Whatever way the run ends, the mirror (and so the draft) takes the document while the editor is
  // still there. A document that cannot be read leaves the mirror as it was: the draft keeps the last
  // text that could be read, and there is nothing more to do about it at the end.
  if (document.SyncHtmlMirror) document.SyncHtmlMirror();
  music.Stop();
  trayIcon.Remove();
  diary_.CloseAtEnd();
  if (EndParts) EndParts();
}

void MainWindow::BuildOwnUnits() {
  // The frame strips, the panel behind the editing area and everything on it; created in this order so
  // that the later ones stand above the earlier ones.
  const platform::Rgb strip = 0xB8B8C4;
  leftStrip.Create(window, {.place = {-1, 0, 5, 690}, .backColor = strip});
  rightStrip.Create(window, {.place = {996, 0, 5, 690}, .backColor = strip});
  topStrip.Create(window, {.place = {-2, 0, 999, 5}, .backColor = strip});
  bottomLeftStrip.Create(window, {.place = {3, 683, 157, 10}, .backColor = strip});
  editingPanel.Create(window, {.place = {160, 152, 838, 536}, .backColor = 0xF4F4F7, .framed = true});
  divider.Create(window, {.place = {355, 200, 8, 482}, .backColor = 0xECECF0, .gradientTo = 0xF8F8FA});

  entryForm.Create(window);
  printButton.Create(window, {.place = {238, 170, 35, 25}, .caption = "打 印", .tip = "日记打印",
                              .faceTopColor = 0xFFFFFF, .faceBottomColor = 0xE4E4EA});
  printButton.Clicked = [this] {
    if (OpenPrintWindow) OpenPrintWindow();
  };
  entryCommands.Create(window);
  entryList.Create(window);

  // The side links, black on the lower left panel, each acting on a click.
  const auto link = [this](platform::TransparentLabel& label, platform::Place place, const char* caption, int size) {
    label.Create(window, {.place = place, .caption = caption, .font = {.pixelSize = size}, .textColor = 0x000000,
                          .handCursor = true});
  };
  link(userSettingsLink, {16, 466, 50, 20}, "用户设置", 12);
  link(skinSettingsLink, {88, 466, 50, 20}, "皮肤设置", 12);
  link(usageHelpLink, {16, 504, 50, 20}, "使用帮助", 12);
  link(onlineToolsLink, {88, 504, 50, 20}, "在线工具", 12);
  link(forumLink, {16, 540, 50, 20}, "官方论坛", 12);
  link(aboutLink, {87, 540, 50, 20}, "关于日记", 12);
  link(liteEditionLink, {40, 584, 64, 20}, "下载精简版", 12);
  link(diarySiteLink, {48, 614, 50, 12}, "官方网站", 11);
  const auto report = [](const std::function<void()>& asked) {
    return [&asked] {
      if (asked) asked();
    };
  };
  const auto reportPage = [this](Page page) {
    return [this, page] {
      if (OpenPage) OpenPage(page);
    };
  };
  userSettingsLink.LeftButtonDown = report(OpenUserSettings);
  skinSettingsLink.LeftButtonDown = report(OpenSkinSettings);
  usageHelpLink.LeftButtonDown = reportPage(Page::UsageHelp);
  onlineToolsLink.LeftButtonDown = report(PopupOnlineTools);
  forumLink.LeftButtonDown = reportPage(Page::Forum);
  aboutLink.LeftButtonDown = report(OpenAbout);
  liteEditionLink.LeftButtonDown = reportPage(Page::LiteEdition);
  diarySiteLink.LeftButtonDown = reportPage(Page::DiarySite);

  // The caption buttons beside 关闭: white glyphs on black faces until the skin colours them.
  minimizeButton.Create(window, {.place = {906, 5, 30, 22}, .caption = "-", .tip = "最小化",
                                 .font = {.family = "黑体", .pixelSize = 24, .bold = true}, .textColor = 0xFFFFFF,
                                 .faceTopColor = 0x000000, .faceBottomColor = 0x000000});
  maximizeButton.Create(window, {.place = {936, 5, 30, 22}, .caption = "口", .tip = "最大化",
                                 .font = {.family = "幼圆", .pixelSize = 14, .bold = true}, .textColor = 0xFFFFFF,
                                 .faceTopColor = 0x000000, .faceBottomColor = 0x000000});
  closeButton.SetFaceColor(platform::FaceEnd::Top, 0x000000);
  closeButton.SetFaceColor(platform::FaceEnd::Bottom, 0x000000);
  // 关闭 was made before the panels; it stays above the top strip.
  closeButton.widget()->raise();

  background.Attach(window.widget());
}

void MainWindow::PrepareForWork() {
  for (const StartUpStep& step : StartUpSteps()) step.run();
}

std::vector<MainWindow::StartUpStep> MainWindow::StartUpSteps() {
  // The diary's connection is the store's, opened with the login before any of these.
  return {
      {"registrations", [this] { RegisterAnchoredUnits(); }},
      {"skin", [this] { frame::ApplySkinAtStart(diary_.programFolder(), background, BorderColorTargets()); }},
      {"pictures", [this] { entryForm.pictures.ShowDefaults(); }},
      {"date", [this] { entryForm.entryDate = entryForm.PickedEntryDate(); }},
      {"dialogs",
       [this] {
         for (platform::CommonDialog* dialog : {&musicDialog, &spareDialog, &flashDialog}) {
           dialog->initialFolder = diary_.programFolder();
         }
       }},
      {"tray", [this] { trayIcon.Show(resources::ProgramIconPath(), "岚笺日记本"); }},
      {"draft", [this] { draftFile.RestoreDraft(document); }},
  };
}

void MainWindow::RegisterAnchoredUnits() {
  const auto unit = [](const std::function<QWidget*()>& part) { return part ? part() : nullptr; };
  constexpr std::int32_t edge = frame::kAnchorParentEdge;  // keep the distance to the window's edge
  constexpr std::int32_t size = frame::kAnchorKeepSize;    // keep the registered size
  constexpr std::int32_t scale = frame::kAnchorScaleSize;  // scale the size with the window
  // The rules of the four edges (left, top, right, bottom), by the part a unit plays.
  struct Rules {
    std::int32_t left, top, right, bottom;
  };
  constexpr Rules everySide{edge, edge, edge, edge};         // grows with the window both ways
  constexpr Rules fullHeight{edge, edge, size, edge};        // keeps its width, grows in height
  constexpr Rules fullWidth{edge, edge, edge, size};         // keeps its height, grows in width
  constexpr Rules lowerLeftPanel{edge, scale, size, size};   // keeps its size, moves down with the window
  constexpr Rules rightStripRules{scale, edge, size, edge};  // the right frame strip
  constexpr Rules captionButton{scale, edge, edge, size};    // the buttons at the top right
  // Registered where the window was designed (1001 x 688), in this order; a unit of a feature that does
  // not exist yet is null and left out.
  const auto add = [this](QWidget* widget, const Rules& r) {
    if (widget) anchorLayout.Register(widget, r.left, r.top, r.right, r.bottom);
  };
  add(editingPanel.widget(), everySide);
  add(entryList.list.widget(), fullHeight);
  add(unit(EditorUnit), everySide);
  add(divider.widget(), fullHeight);
  add(unit(ToolbarUnit), fullWidth);
  for (const platform::Label* label : {&userSettingsLink, &skinSettingsLink, &usageHelpLink, &onlineToolsLink,
                                       &forumLink, &aboutLink, &userNameLabel, &diarySiteLink, &liteEditionLink}) {
    add(label->widget(), lowerLeftPanel);
  }
  add(leftStrip.widget(), fullHeight);
  add(rightStrip.widget(), rightStripRules);
  add(topStrip.widget(), fullWidth);
  add(unit(AdvertPaneUnit), lowerLeftPanel);
  add(bottomLeftStrip.widget(), lowerLeftPanel);
  for (const platform::Button* button : {&minimizeButton, &maximizeButton, &closeButton}) {
    add(button->widget(), captionButton);
  }
}

frame::BorderColorTargets MainWindow::BorderColorTargets() {
  return {
      .editingPanel = &editingPanel,
      .newButton = &entryForm.newButton,
      .printButton = &printButton,
      .deleteButton = &entryCommands.deleteButton,
      .moodPicture = &entryForm.pictures.moodPicture,
      .weatherPicture = &entryForm.pictures.weatherPicture,
      .minimizeButton = &minimizeButton,
      .maximizeButton = &maximizeButton,
      .closeButton = &closeButton,
  };
}

}  // namespace workspace
