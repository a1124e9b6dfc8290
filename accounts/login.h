// The password gate. The login compares PasswordDigests, never passwords: every change of the password
// box turns its text into a digest, and the digest is compared in constant time with the first user's
// stored one. An accepted login destroys the login window, whose Destroying handler shows the main
// window; the main window's Shown handler checks once more and ends the program when that check fails.
// There is no limit on attempts, and only the two buttons close the login window.
#pragma once

namespace diary {

struct LoginWindow;
struct MainWindow;

// 密码框 ContentChanged: 编辑框1 and typedPasswordDigest := the PasswordDigest of 密码框's text.
void DigestLoginPassword(LoginWindow& login);
// 密码框 KeyDown: Enter (13) logs in as the "登 录" button does; the key still reaches the box.
void CheckLoginOnEnter(LoginWindow& login, int keyCode, int shiftState);
// "登 录" Clicked: refuses an empty user name, an empty password or a wrong digest with a message and
// an emptied password box; an accepted login destroys the login window.
void CheckLogin(LoginWindow& login);
// "退 出" Clicked: empties the password, destroys the login window, then the main window (ending the
// program).
void QuitFromLogin(LoginWindow& login, MainWindow& main);
// LoginWindow QueryClose: refuses every close request of the system (Alt+F4).
bool RefuseLoginClose();
// LoginWindow Destroying: closes the login connection; shows the main window when the digests match.
void RevealMainWindowAfterLogin(LoginWindow& login, MainWindow& main);
// MainWindow Shown: destroys the main window unless its copy of the stored digest is set and equals the
// digest of the typed password.
void CloseMainWindowUnlessLoggedIn(MainWindow& main);

}  // namespace diary
