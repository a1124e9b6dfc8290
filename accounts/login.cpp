#include "accounts/login.h"

#include "accounts/login_window.h"
#include "platform/dialogs.h"
#include "platform/digest.h"
#include "workspace/globals.h"
#include "workspace/main_window.h"

namespace diary {

void DigestLoginPassword(LoginWindow& w) {
  w.编辑框1.SetText(platform::PasswordDigest(w.密码框.Text()));
  typedPasswordDigest = w.编辑框1.Text();
}

void CheckLoginOnEnter(LoginWindow& w, int keyCode, int) {
  if (keyCode == platform::kKeyEnter) CheckLogin(w);  // the shift state does not matter
}

void CheckLogin(LoginWindow& w) {
  // The typed user name is compared with nothing: any name passes with the first user's password.
  const bool refused = w.用户名框.Text().empty() || w.密码框.Text().empty() ||
                       !platform::ConstantTimeEquals(w.编辑框1.Text(), w.真实密码框.Text());
  if (refused) {
    platform::ShowMessageBox("密码错误，请重新输入", platform::kMbTopMost);
    w.密码框.SetText("");
    return;
  }
  platform::DestroyWindow(w.window);
}

void QuitFromLogin(LoginWindow& w, MainWindow& m) {
  w.密码框.SetText("");
  platform::DestroyWindow(w.window);
  platform::DestroyWindow(m.window);
}

bool RefuseLoginClose() { return false; }

void RevealMainWindowAfterLogin(LoginWindow& w, MainWindow& m) {
  w.外部数据库1.Close();
  loginRecordSet = platform::RecordSet();
  // Two empty texts count as equal here; the main window's own check refuses an empty stored digest.
  if (platform::ConstantTimeEquals(w.编辑框1.Text(), w.真实密码框.Text())) {
    platform::LoadWindow(m.window, true);  // already loaded: returns at once
    m.window.SetVisible(true);             // raises Shown
  }
}

void CloseMainWindowUnlessLoggedIn(MainWindow& m) {
  const std::string& stored = m.编辑框4.Text();
  if (stored.empty() || !platform::ConstantTimeEquals(stored, typedPasswordDigest)) {
    platform::DestroyWindow(m.window);
  }
}

}  // namespace diary
