#include "accounts/user_settings_window.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/digest.h"
#include "resources/program_resources.h"

namespace accounts {
namespace {

constexpr int kWidth = 225;
constexpr int kHeight = 253;

// Overwrites a secret before its memory is released.
void Wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

}  // namespace

UserSettingsWindow::UserSettingsWindow(store::DiaryStore& diary)
    : window(platform::WindowDesign{
          .title = "用户信息修改",
          .width = kWidth,
          .height = kHeight,
          .backgroundColor = 0xFBF8EC,
          .backgroundPicture = resources::LoginBackgroundPath(),
          .icon = resources::ProgramIconPath(),
          .closeOnEscape = true,  // as 取 消
      }),
      diary_(diary) {
  window.Build = [this] {
    // A fixed frame: the window keeps its size.
    window.widget()->setFixedSize(kWidth, kHeight);
    userNameCaption.Create(window, {.place = {16, 16, 55, 16}, .caption = "修改用户："});
    userNameBox.Create(window, {.place = {80, 13, 100, 20}});
    oldPasswordCaption.Create(window, {.place = {28, 48, 44, 24}, .caption = "原密码："});
    oldPasswordBox.Create(window, {.place = {80, 48, 100, 20}, .password = true});
    oldPasswordBox.ContentChanged = [this] { DigestOldPassword(); };
    newPasswordCaption.Create(window, {.place = {28, 80, 48, 24}, .caption = "新密码："});
    newPasswordBox.Create(window, {.place = {80, 81, 100, 20}, .password = true});
    confirmCaption.Create(window, {.place = {4, 113, 72, 24}, .caption = "确认新密码："});
    confirmPasswordBox.Create(window, {.place = {80, 116, 100, 20}, .password = true});
    // Return in the form's last box presses 确 定.
    confirmPasswordBox.KeyDown = [this](int key, Qt::KeyboardModifiers) {
      if (platform::IsEnterKey(key)) SaveUserSettings();
    };
    saveButton.Create(window, {.place = {31, 154, 50, 25}, .caption = "确 定"});
    saveButton.Clicked = [this] { SaveUserSettings(); };
    cancelButton.Create(window, {.place = {129, 155, 50, 25}, .caption = "取 消"});
    cancelButton.Clicked = [this] { CloseUserSettingsWindow(); };
    usageHint.Create(window, {.place = {37, 190, 144, 24},
                              .caption = "  【请直接修改用户名】 输入原密码后再修改新密码\n",
                              .wordWrap = true,
                              .wrapAtSpacesOnly = true});
  };
  window.Created = [this] { InitUserSettingsWindow(); };
  // The typed passwords and the digests do not stay in memory after the window has gone.
  window.Destroying = [this] {
    for (platform::EditBox* box : {&oldPasswordBox, &newPasswordBox, &confirmPasswordBox}) box->SetText("");
    Wipe(oldPasswordDigest_);
    Wipe(storedDigest_);
  };
}

UserSettingsWindow::~UserSettingsWindow() {
  Wipe(oldPasswordDigest_);
  Wipe(storedDigest_);
}

void UserSettingsWindow::InitUserSettingsWindow() {
  oldPasswordDigest_.clear();
  storedDigest_.clear();
  currentRow_ = -1;
  ReloadUserList();
  ShowSelectedUser();  // no row is current yet: nothing to show
  SetCurrentRow(0);
}

void UserSettingsWindow::ReloadUserList() {
  users_.clear();
  currentRow_ = -1;
  jet::Result<std::vector<store::UserAccount>> users = diary_.ListUsers();
  if (users.ok()) users_ = std::move(*users);
}

void UserSettingsWindow::SetCurrentRow(int row) {
  currentRow_ = row >= 0 && row < static_cast<int>(users_.size()) ? row : -1;
  ShowSelectedUser();
}

void UserSettingsWindow::ShowSelectedUser() {
  if (currentRow_ < 0) return;
  // The row's user as the diary holds it now.
  const jet::Result<store::UserAccount> user = diary_.ReadUser(users_[static_cast<size_t>(currentRow_)].id);
  if (!user.ok()) return;
  userNameBox.SetText(user->name);
  storedDigest_ = user->passwordDigest;
}

void UserSettingsWindow::DigestOldPassword() { oldPasswordDigest_ = platform::PasswordDigest(oldPasswordBox.Text()); }

void UserSettingsWindow::SaveUserSettings() {
  if (userNameBox.Text().empty() || newPasswordBox.Text().empty() || confirmPasswordBox.Text().empty()) {
    platform::Tell("请输入完整信息！", platform::Icon::Information, "提示");
    return;
  }
  // The typed old password's digest against the stored one, byte for byte. An old password never typed
  // has the empty digest, which matches no digest a login can have been admitted with; it matches only
  // when no user could be read either, and then the write below fails ("修改失败") and writes nothing.
  const bool oldPasswordRight = platform::ConstantTimeEquals(oldPasswordDigest_, storedDigest_);
  if (newPasswordBox.Text() != confirmPasswordBox.Text() || !oldPasswordRight) {
    platform::Tell("新密码不一致或原密码错误");
    return;
  }
  // The digest of the password just compared with its confirmation, taken now.
  const std::int32_t id = currentRow_ >= 0 ? users_[static_cast<size_t>(currentRow_)].id : 0;
  std::string newDigest = platform::PasswordDigest(newPasswordBox.Text());
  const jet::Status saved = diary_.UpdateUser({.id = id, .name = userNameBox.Text(), .passwordDigest = newDigest});
  Wipe(newDigest);
  if (!saved.ok()) {
    // Also when the statement ran but changed no row (the user row removed since the window opened):
    // telling the user "修改成功" would have them log in next time with a password that was never
    // stored. The window stays open with what was typed.
    platform::Tell("修改失败", platform::Icon::Information, "提示");
    return;
  }
  platform::Tell("修改成功", platform::Icon::Information, "提示");
  platform::DestroyWindow(window);
}

void UserSettingsWindow::CloseUserSettingsWindow() { platform::DestroyWindow(window); }

}  // namespace accounts
