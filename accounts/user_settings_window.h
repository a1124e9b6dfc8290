// UserSettingsWindow: the small modal window in which the user changes the name and the password of
// the account that logs in (the first row of 用户). Fixed frame, 225 x 253, titled "用户信息修改".
//
// Each opening reads the users afresh and shows the first one's name with three empty password boxes.
// "确 定" needs every box but the old password filled, the new password twice alike, and the old
// password's PasswordDigest equal to the stored one; then it writes the name and the digest of what the
// new-password box holds at that moment, both as bound values, so any name is kept as typed and the
// digest written is always the one of the password that was compared. The change takes effect at the
// next login; the running main window keeps what it read at this one. Return in the last box
// (确认新密码) presses "确 定"; Escape closes the window as "取 消" does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_records.h"
#include "store/diary_store.h"

namespace accounts {

class UserSettingsWindow {
 public:
  explicit UserSettingsWindow(store::DiaryStore& diary);
  ~UserSettingsWindow();
  UserSettingsWindow(const UserSettingsWindow&) = delete;
  UserSettingsWindow& operator=(const UserSettingsWindow&) = delete;

  // Handlers, callable by tests as the units call them.
  // Created: the users read, the first one shown.
  void InitUserSettingsWindow();
  // Reads every user of 用户 into the user list (按钮1 "刷新", a unit the user never sees); a diary that
  // cannot be read leaves the list empty.
  void ReloadUserList();
  // The current row's user into the name box and the stored digest; nothing for no row.
  void ShowSelectedUser();
  // The old-password box changed: the digest of its text.
  void DigestOldPassword();
  // "确 定": checks, then writes; "修改成功" closes the window, any refusal or failure keeps it open with
  // its contents.
  void SaveUserSettings();
  // "取 消": closes the window, writing nothing.
  void CloseUserSettingsWindow();

  // The user list (超级列表框2, never shown) and its current row (-1 for none; 0 once the window is
  // open: the first user is the one edited).
  const std::vector<store::UserAccount>& users() const { return users_; }
  int currentRow() const { return currentRow_; }
  // Makes a row current and shows its user (CurrentRowChanged).
  void SetCurrentRow(int row);

  platform::Window window;

  // The window's units.
  platform::TransparentLabel userNameCaption;        // "修改用户：" (透明标签1)
  platform::EditBox userNameBox;                     // the user's name (新用户名框)
  platform::TransparentLabel oldPasswordCaption;     // "原密码：" (透明标签5)
  platform::EditBox oldPasswordBox;                  // the old password (编辑框2)
  platform::TransparentLabel newPasswordCaption;     // "新密码：" (透明标签2)
  platform::EditBox newPasswordBox;                  // the new password (新密码框)
  platform::TransparentLabel confirmCaption;         // "确认新密码：" (透明标签3)
  platform::EditBox confirmPasswordBox;              // the new password again (确认密码框)
  platform::Button saveButton;                       // "确 定" (超级按钮1)
  platform::Button cancelButton;                     // "取 消" (超级按钮2)
  platform::TransparentLabel usageHint;              // how to use the window (透明标签4)

 private:
  store::DiaryStore& diary_;
  std::vector<store::UserAccount> users_;
  int currentRow_ = -1;
  std::string oldPasswordDigest_;  // digest of the old-password box's text (编辑框4); "" until it changes
  std::string storedDigest_;       // the edited user's stored digest (编辑框3)
};

}  // namespace accounts
