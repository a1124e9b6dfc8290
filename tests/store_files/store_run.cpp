// store-run start|exit FOLDER: the store's part of one program run on a program folder, for the
// end-to-end store checks (store_runs.sh). "start" runs the login window's store steps, prints the user
// name the login window would show and closes the login connection, leaving the file as a run that was
// killed at that point leaves it; "exit" runs the shutdown steps of the main window's destruction.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/database.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/store_lifecycle.h"
#include "workspace/globals.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "exit") != 0)) {
    std::fprintf(stderr, "usage: store-run start|exit FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string folder = argv[2];
  platform::DiaryConnection connection;
  if (std::strcmp(argv[1], "exit") == 0) {
    diary::ShutdownStore(folder, connection);
    return 0;
  }
  platform::Window window(platform::WindowDesign{.width = 100, .height = 100, .visible = false});
  platform::EditBox 用户名框, 真实密码框, 编辑框4;
  platform::TransparentLabel 透明标签8;
  window.Build = [&] {
    用户名框.Create(window, {});
    真实密码框.Create(window, {.visible = false, .password = true});
    编辑框4.Create(window, {.visible = false});
    透明标签8.Create(window, {});
  };
  platform::LoadWindow(window, false);
  diary::InitLoginWindow(folder, connection, 用户名框, 真实密码框, 编辑框4, 透明标签8);
  connection.Close();
  diary::loginRecordSet = platform::RecordSet();
  std::printf("%s\n", 用户名框.Text().c_str());
  platform::DestroyWindow(window);
  return 0;
}
