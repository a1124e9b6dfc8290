// MainWindow: the program's start window, frameless, 1001 x 688. It is created hidden and shown only
// after an accepted login; destroying it ends the program.
#pragma once
#include "frame/anchor_layout.h"
#include "platform/database.h"
#include "platform/units.h"
#include "platform/window.h"

namespace diary {

struct MainWindow {
  MainWindow();

  platform::Window window;
  // The first user's stored password digest, a second copy for the check when the window is shown.
  platform::EditBox 编辑框4;
  // The user's name at the left, "<name>日记本" after the login.
  platform::TransparentLabel 透明标签8;
  // The caption button that ends the program.
  platform::Button 关闭;
  // The HTML mirror of the editor; every change of it rewrites the draft file.
  platform::SuperEditBox 超级编辑框1;
  // The lower left panel: a picture and a white label under it, re-stacked from the window's bottom
  // edge whenever the window is resized.
  platform::PictureBox 图形按钮1;
  platform::Label 标签10;
  // The window's connection to rj.fdb.
  platform::DiaryConnection 外部数据库1;
  // The units that follow the window's size; replayed by the Resized handler.
  frame::AnchorLayout anchorLayout;
};

}  // namespace diary
