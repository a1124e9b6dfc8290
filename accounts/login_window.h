// LoginWindow: the password gate, loaded modally while the main window is still hidden. Frameless,
// 249 x 189, a light background with a picture tiled over it; only its two buttons close it.
//
// The login compares PasswordDigests, never passwords: every change of the password box turns its text
// into a digest, and "登 录" compares it in constant time with the first user's stored digest. There is
// no limit on attempts. The window reports to its owner through three callbacks: Opening when it is
// created (the owner then prepares the diary and calls ShowAccount), Accepted when it has gone after a
// matching password, Quit when the user left with "退 出".
#pragma once
#include <functional>
#include <string>

#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_records.h"

namespace accounts {

class LoginWindow {
 public:
  LoginWindow();
  ~LoginWindow();
  LoginWindow(const LoginWindow&) = delete;
  LoginWindow& operator=(const LoginWindow&) = delete;

  std::function<void()> Opening;
  std::function<void()> Accepted;
  std::function<void()> Quit;

  // Shows the account's name and keeps its stored digest for the comparison.
  void ShowAccount(const store::UserAccount& account);
  // The PasswordDigest of the password box's latest content; "" until the box first changes.
  const std::string& TypedPasswordDigest() const { return typedPasswordDigest_; }

  // Handlers of the window's units, callable by tests as the units call them.
  // Password box changed: the digest of its text.
  void DigestLoginPassword();
  // Enter in the password box logs in as the "登 录" button does (whatever modifiers are held); the
  // key still reaches the box.
  void CheckLoginOnEnter(int key);
  // "登 录": refuses an empty user name, an empty password or a wrong digest with a message and an
  // emptied password box; an accepted login destroys the window.
  void CheckLogin();
  // "退 出": empties the password, destroys the window, then reports Quit.
  void QuitFromLogin();
  // A close request of the system (Alt+F4): always refused.
  static bool RefuseLoginClose() { return false; }
  // The window is being destroyed: Accepted when the typed digest equals the stored one.
  void RevealMainWindowAfterLogin();

  platform::Window window;

  // The window's units.
  platform::Label topEdge, bottomEdge, leftEdge, rightEdge;  // yellow gradients along the border
  platform::TransparentLabel heading;                         // "日记登录窗口"
  platform::TransparentLabel userNameCaption;                 // "用户名："
  platform::EditBox userNameBox;                              // the first user's name; only its emptiness counts
  platform::TransparentLabel passwordCaption;                 // "密  码："
  platform::EditBox passwordBox;                              // the typed password
  platform::Button loginButton;                               // "登 录"
  platform::Button quitButton;                                // "退 出"
  platform::TransparentLabel initialPasswordHint;             // names the initial password

 private:
  std::string storedDigest_;        // the first user's stored PasswordDigest
  std::string typedPasswordDigest_;
};

}  // namespace accounts
