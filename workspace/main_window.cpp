#include "workspace/main_window.h"

#include "frame/layout_pass.h"
#include "platform/dialogs.h"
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
      diary_(diary) {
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
    for (const auto& makePart : parts) makePart(window);
  };
  window.Created = [this] { InitMainWindow(); };
  window.Destroying = [this] { ShutdownStore(); };
  window.Resized = [this] {
    // The advert pane joins the re-stacking once it exists.
    frame::RelayoutMainWindow(anchorLayout, window.widget(), sidePicture.widget(), sidePanel.widget(), nullptr);
  };
  window.Moved = [this] { frame::FixMaximizedHeight(window.widget()); };
}

void MainWindow::ShowUserName(const std::string& name) { userNameLabel.SetCaption(name + "日记本"); }

void MainWindow::InitMainWindow() {
  window.SetVisible(false);
  if (RunLogin) RunLogin();
  // An abandoned or refused login has destroyed the window and the program is ending: nothing more may
  // happen (no connection, no tray icon, the draft file untouched).
  if (!window.IsLoaded()) return;

  // The start-up on the now visible window: the anchor layout registrations, the skin, the entry form's
  // defaults, the dialogs' folders, the tray icon and the draft restore.
  if (StartParts) StartParts();
}

void MainWindow::ConfirmExit() {
  if (!platform::Ask(platform::Icon::Question, platform::Buttons::YesNo, "真的要退出吗？“是”或“否”。", "退出")) {
    return;
  }
  EndRun();
  // Emptying the HTML mirror empties the draft file: this exit keeps no unsaved text.
  htmlMirror.Set("");
}

void MainWindow::ExitWithoutAsking() { EndRun(); }

void MainWindow::EndRun() {
  platform::DestroyWindow(window);
  if (CloseOtherWindows) CloseOtherWindows();
}

void MainWindow::ShutdownStore() { diary_.CloseAtEnd(); }

}  // namespace workspace
