/*
 * Builds a run's Program and binds the main window's events to the handlers that do its work: the
 * login on creation, the store's end steps on destruction, the exit question on 关闭, and the layout
 * refit on resizing or moving. Each handler captures the Program by reference, so the Program must
 * outlive its windows.
 */
#include "workspace/program.h"

#include "frame/layout_pass.h"

#include "accounts/login.h"
#include "store/store_lifecycle.h"
#include "workspace/program_frame.h"
#include "workspace/program_resources.h"

namespace diary {

Program::Program(std::string folder) : programFolder(std::move(folder)) {
  LoadProgramResources();  // the windows' icon and pictures
  // The events are bound here, before StartProgram shows the window, so Created already has its
  // handler.
  BindMainWindowEvents(*this);
  BindLoginWindowEvents(*this);
}

void BindMainWindowEvents(Program& p) {
  MainWindow& m = p.mainWindow;
  m.window.Created = [&p] { InitMainWindow(p); };
  m.window.Shown = [&p] { CloseMainWindowUnlessLoggedIn(p.mainWindow); };
  m.window.Destroying = [&p] { ShutdownStore(p.programFolder, p.mainWindow.外部数据库1); };
  m.关闭.Clicked = [&p] { ConfirmExit(p); };
  m.window.Resized = [&m] {
    // The advert pane joins the re-stacking once it exists.
    frame::RelayoutMainWindow(m.anchorLayout, m.window.widget(), m.图形按钮1.widget(), m.标签10.widget(), nullptr);
  };
  m.window.Moved = [&m] { frame::FixMaximizedHeight(m.window.widget()); };
}

}  // namespace diary
