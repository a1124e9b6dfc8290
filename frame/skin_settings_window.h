// SkinSettingsWindow (背景皮肤修改): the user chooses the main window's skin. Loaded modally from the
// tray menu's 皮肤设置 and from the side link 皮肤设置; fixed frame, 265 x 226, a small picture tiled
// over a pale grey background (faint rules, as on ruled paper).
//
// At each opening it shows what Skin.ini holds: the border colour in the colour picker (black when the
// key is missing), the picture path as written ("0" when missing), and the picture mode chosen in the
// mode box (none when the text is not one of the four). Choices preview on the main window at once:
// a picture picked with 打开图片 becomes its background, a mode chosen in the mode box lays it out, a
// colour chosen in the picker goes to all fourteen border-colour targets. A path typed into the path
// box is not previewed. Previews stay when the window closes unsaved; the next start applies what
// Skin.ini holds. 保存设置 writes the three keys, gives the caption buttons the colour once more, says
// so and closes the window; a save that cannot be written says that it failed, leaves Skin.ini as it
// was and keeps the window open. Escape closes the window as its close box does.
#pragma once
#include <string>

#include "frame/skin_settings.h"
#include "frame/window_background.h"
#include "platform/color_picker.h"
#include "platform/combo_box.h"
#include "platform/dialogs.h"
#include "platform/units.h"
#include "platform/window.h"

namespace frame {

class SkinSettingsWindow {
 public:
  // The window reads and writes Skin.ini in the program folder and previews on the main window's
  // background and border-colour targets, which outlive it.
  SkinSettingsWindow(std::string programFolder, WindowBackground& mainBackground, BorderColorTargets mainTargets);
  SkinSettingsWindow(const SkinSettingsWindow&) = delete;
  SkinSettingsWindow& operator=(const SkinSettingsWindow&) = delete;

  // Created: the saved colour, picture path and mode into the window's units (writing them raises no
  // preview), and the picture dialog pointed at the program folder with no file name.
  void LoadSkinSettings();
  // 打开图片: the picture dialog; the file name it holds afterwards (a cancelled dialog keeps the one it
  // had) goes into the path box. An empty name says "选择图片失败！！" and changes nothing else; any
  // other becomes the main window's background picture at once (a file that cannot be read, or is no
  // picture, shows none).
  void PickSkinPicture();
  // The mode box's choice: the main window's picture mode at once.
  void PreviewBackgroundMode();
  // The colour picker's choice: all fourteen border-colour targets at once.
  void PreviewBorderColor();
  // 保存设置: the three keys written, the caption buttons coloured, the message, the window closed.
  void SaveSkinSettings();

  platform::Window window;

  // The window's units.
  platform::TransparentLabel pathCaption;       // "图片路径" (透明标签1)
  platform::EditBox picturePathBox;             // the picture's path (背景皮肤框)
  platform::Button pickPictureButton;           // "打开图片" (超级按钮3)
  platform::TransparentLabel modeCaption;       // "背景方式" (透明标签2)
  platform::ComboBox modeBox;                   // "左上", "平铺", "居中", "缩放" (组合框1)
  platform::TransparentLabel colorCaption;      // "边框颜色" (透明标签3)
  platform::ColorPicker borderColorPicker;      // the border colour (颜色选择器1)
  platform::Button saveButton;                  // "保存设置" (超级按钮1)
  // The open-file dialog of 打开图片 (通用对话框1): pictures, or any file.
  platform::CommonDialog pictureDialog;

 private:
  std::string programFolder_;
  WindowBackground& mainBackground_;
  BorderColorTargets mainTargets_;
};

}  // namespace frame
