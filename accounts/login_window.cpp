/*
 * Builds the frameless login window and wires its units to the handlers below. ShowAccount stores
 * the first user's digest, and each edit of the password box stores the digest of the typed text.
 * CheckLogin compares the two in constant time; on a match it destroys the window. The Destroying
 * handler then checks again and raises Accepted. The owner learns of events only through the
 * Opening, Accepted and Quit callbacks, each of which may be left empty.
 */
#include "accounts/login_window.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/digest.h"
#include "platform/settings.h"
#include "platform/trace.h"
#include "resources/program_resources.h"

namespace accounts {
namespace {
// Gradient ends for the border strips: top and left fade from this yellow to the light tone,
// bottom and right the other way.
constexpr platform::Rgb kEdgeYellow = 0xF5E27A;
constexpr platform::Rgb kEdgeLight = 0xFFF9DC;

// Overwrites a secret before its memory is released.
void Wipe(std::string& secret) {
  // The characters are zeroed before clear, since clear alone would leave the old bytes in the
  // buffer.
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}
}  // namespace

LoginWindow::LoginWindow()
    : window(platform::WindowDesign{
          .title = "日记登录窗口",
          .width = 249,
          .height = 189,
          .frameless = true,
          .visible = true,
          .backgroundColor = 0xF4F4F7,
          .backgroundPicture = resources::LoginBackgroundPath(),
          .icon = resources::ProgramIconPath(),
      }) {
  // Every handler lambda captures this, so the LoginWindow must outlive any event its units can
  // raise.
  window.Build = [this] {
    // The edges run from a stronger yellow at the border to a light one inside.
    topEdge.Create(window, {.place = {0, 0, 249, 10}, .backColor = kEdgeYellow, .gradientTo = kEdgeLight,
                            .gradientVertical = true});
    bottomEdge.Create(window, {.place = {0, 179, 249, 10}, .backColor = kEdgeLight, .gradientTo = kEdgeYellow,
                               .gradientVertical = true});
    leftEdge.Create(window, {.place = {0, 4, 10, 182}, .backColor = kEdgeYellow, .gradientTo = kEdgeLight});
    rightEdge.Create(window, {.place = {239, 4, 10, 182}, .backColor = kEdgeLight, .gradientTo = kEdgeYellow});
    heading.Create(window, {.place = {9, 6, 92, 24},
                            .caption = "日记登录窗口",
                            .font = {.family = "宋体", .pixelSize = 14, .bold = true},
                            .textColor = 0xD8D800});
    userNameCaption.Create(window, {.place = {30, 48, 48, 25}, .caption = "用户名："});
    userNameBox.Create(window, {.place = {90, 48, 120, 25}});
    passwordCaption.Create(window, {.place = {30, 90, 48, 25}, .caption = "密  码："});
    passwordBox.Create(window, {.place = {90, 90, 120, 25}, .password = true});
    passwordBox.ContentChanged = [this] { DigestLoginPassword(); };
    // The modifiers are dropped: Shift+Enter or Ctrl+Enter logs in just as a plain Enter does.
    passwordBox.KeyDown = [this](int key, Qt::KeyboardModifiers) { CheckLoginOnEnter(key); };
    loginButton.Create(window, {.place = {37, 129, 50, 30}, .caption = "登 录"});
    loginButton.Clicked = [this] { CheckLogin(); };
    quitButton.Create(window, {.place = {162, 129, 50, 30}, .caption = "退 出"});
    quitButton.Clicked = [this] { QuitFromLogin(); };
    initialPasswordHint.Create(window, {.place = {32, 163, 184, 16},
                                        .caption = "默认密码为" + platform::InitialUserPassword() + ",登录后请修改",
                                        .font = {.family = "楷体_GB2312", .pixelSize = 14, .bold = true},
                                        .textColor = 0xC2C2C2});
  };
  // The owner calls ShowAccount from Opening; until then storedDigest_ is empty.
  window.Created = [this] {
    if (Opening) Opening();
  };
  // Returning false cancels the system's close, so only the two buttons can end the window.
  window.QueryClose = [] { return RefuseLoginClose(); };
  // Raised on every destruction, from CheckLogin or QuitFromLogin alike; only the digest
  // comparison decides whether Accepted follows.
  window.Destroying = [this] { RevealMainWindowAfterLogin(); };
}

// The digests are wiped here as well, since the window may be destroyed without either button.
LoginWindow::~LoginWindow() {
  Wipe(typedPasswordDigest_);
  Wipe(storedDigest_);
}

void LoginWindow::ShowAccount(const store::UserAccount& account) {
  userNameBox.SetText(account.name);
  // This replaces any digest from an earlier call; the name box only displays the name and is
  // never compared.
  storedDigest_ = account.passwordDigest;
}

void LoginWindow::DigestLoginPassword() { typedPasswordDigest_ = platform::PasswordDigest(passwordBox.Text()); }

void LoginWindow::CheckLoginOnEnter(int key) {
  if (platform::IsEnterKey(key)) CheckLogin();
}

void LoginWindow::CheckLogin() {
  platform::TraceMoment("login-check");  // Return or 登 录: the start of the login as the user sees it
  // The typed user name is compared with nothing: any name passes with the first user's password.
  const bool refused = userNameBox.Text().empty() || passwordBox.Text().empty() ||
                       !platform::ConstantTimeEquals(typedPasswordDigest_, storedDigest_);
  // Nothing counts the refusals; the emptied box only forces the password to be retyped.
  if (refused) {
    platform::ShowMessageBox({.text = "密码错误，请重新输入", .topMost = true});
    passwordBox.SetText("");
    return;
  }
  // The destruction runs the Destroying handler, which calls RevealMainWindowAfterLogin and then
  // Accepted.
  platform::DestroyWindow(window);
}

void LoginWindow::QuitFromLogin() {
  passwordBox.SetText("");
  platform::DestroyWindow(window);
  // Quit runs after the window has already been destroyed.
  if (Quit) Quit();
}

void LoginWindow::RevealMainWindowAfterLogin() {
  // Two empty texts count as equal here; the main window's own check refuses an empty stored digest.
  if (platform::ConstantTimeEquals(typedPasswordDigest_, storedDigest_) && Accepted) Accepted();
}

}  // namespace accounts
