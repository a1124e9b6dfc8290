#include "accounts/login_window.h"

#include "accounts/login.h"
#include "platform/settings.h"
#include "store/store_lifecycle.h"
#include "workspace/program.h"
#include "workspace/program_resources.h"

namespace diary {
namespace {
constexpr platform::Rgb kEdgeYellow = 0xF5E27A;
constexpr platform::Rgb kEdgeLight = 0xFFF9DC;
}  // namespace

LoginWindow::LoginWindow()
    : window(platform::WindowDesign{
          .title = "日记登录窗口",
          .width = 249,
          .height = 189,
          .frameless = true,
          .visible = true,
          .backgroundColor = 0xF4F4F7,
          .backgroundPicture = LoginBackgroundPath(),
          .icon = ProgramIconPath(),
      }) {
  window.Build = [this] {
    // The edges run from a stronger yellow at the border to a light one inside.
    标签1.Create(window, {.place = {0, 0, 249, 10}, .backColor = kEdgeYellow, .gradientTo = kEdgeLight,
                          .gradientVertical = true});
    标签2.Create(window, {.place = {0, 179, 249, 10}, .backColor = kEdgeLight, .gradientTo = kEdgeYellow,
                          .gradientVertical = true});
    标签3.Create(window, {.place = {0, 4, 10, 182}, .backColor = kEdgeYellow, .gradientTo = kEdgeLight});
    标签4.Create(window, {.place = {239, 4, 10, 182}, .backColor = kEdgeLight, .gradientTo = kEdgeYellow});
    透明标签3.Create(window, {.place = {9, 6, 92, 24},
                              .caption = "日记登录窗口",
                              .font = {.family = "宋体", .pixelSize = 14, .bold = true},
                              .textColor = 0xD8D800});
    透明标签1.Create(window, {.place = {30, 48, 48, 25}, .caption = "用户名："});
    用户名框.Create(window, {.place = {90, 48, 120, 25}});
    透明标签2.Create(window, {.place = {30, 90, 48, 25}, .caption = "密  码："});
    密码框.Create(window, {.place = {90, 90, 120, 25}, .password = true});
    超级按钮1.Create(window, {.place = {37, 129, 50, 30}, .caption = "登 录"});
    超级按钮2.Create(window, {.place = {162, 129, 50, 30}, .caption = "退 出"});
    透明标签5.Create(window, {.place = {32, 163, 184, 16},
                              .caption = "默认密码为" + platform::InitialUserPassword() + ",登录后请修改",
                              .font = {.family = "楷体_GB2312", .pixelSize = 14, .bold = true},
                              .textColor = 0xC2C2C2});
    真实密码框.Create(window, {.visible = false, .password = true});
    编辑框1.Create(window, {.visible = false});
  };
}

void BindLoginWindowEvents(Program& p) {
  LoginWindow& w = p.loginWindow;
  w.window.Created = [&p] {
    InitLoginWindow(p.programFolder, p.loginWindow.外部数据库1, p.loginWindow.用户名框,
                    p.loginWindow.真实密码框, p.mainWindow.编辑框4, p.mainWindow.透明标签8);
  };
  w.window.QueryClose = [] { return RefuseLoginClose(); };
  w.window.Destroying = [&p] { RevealMainWindowAfterLogin(p.loginWindow, p.mainWindow); };
  w.密码框.ContentChanged = [&p] { DigestLoginPassword(p.loginWindow); };
  w.密码框.KeyDown = [&p](int key, int shift) { CheckLoginOnEnter(p.loginWindow, key, shift); };
  w.超级按钮1.Clicked = [&p] { CheckLogin(p.loginWindow); };
  w.超级按钮2.Clicked = [&p] { QuitFromLogin(p.loginWindow, p.mainWindow); };
}

}  // namespace diary
