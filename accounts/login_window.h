// LoginWindow: the password gate, loaded modally while the main window is still hidden. Frameless,
// 249 x 189, a light background with a picture tiled over it; only its two buttons close it.
#pragma once
#include "platform/database.h"
#include "platform/units.h"
#include "platform/window.h"

namespace diary {

struct Program;

struct LoginWindow {
  LoginWindow();

  platform::Window window;
  // The window's frame: yellow gradients along the top, bottom, left and right edges.
  platform::Label 标签1, 标签2, 标签3, 标签4;
  platform::TransparentLabel 透明标签3;  // heading
  platform::TransparentLabel 透明标签1;  // "用户名："
  platform::EditBox 用户名框;             // the first user's name; only its emptiness counts
  platform::TransparentLabel 透明标签2;  // "密  码："
  platform::EditBox 密码框;               // the typed password
  platform::Button 超级按钮1;             // "登 录"
  platform::Button 超级按钮2;             // "退 出"
  platform::TransparentLabel 透明标签5;  // the hint naming the initial password
  platform::EditBox 真实密码框;           // hidden: the first user's stored PasswordDigest
  platform::EditBox 编辑框1;              // hidden: the PasswordDigest of 密码框's text
  platform::DiaryConnection 外部数据库1;  // the window's connection to rj.fdb
};

// Binds every event of LoginWindow to its handler.
void BindLoginWindowEvents(Program& program);

}  // namespace diary
