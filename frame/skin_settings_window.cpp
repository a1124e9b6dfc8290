/*
 * Builds the skin settings window and wires its units to the skin functions. The constructor only
 * stores Build and Created callbacks on the platform window: Build lays out the units and connects
 * their events to the preview and save methods, and Created then fills the units from Skin.ini.
 * Previews act on the main window's background and border targets, held by reference.
 */
#include "frame/skin_settings_window.h"

#include <QWidget>
#include <optional>
#include <utility>

#include "platform/files.h"
#include "resources/program_resources.h"

namespace frame {
namespace {

constexpr int kWidth = 265;
constexpr int kHeight = 226;
// The two face colours shared by 打开图片 and 保存设置.
constexpr platform::Rgb kButtonFaceTop = 0xFFFFFF;
constexpr platform::Rgb kButtonFaceBottom = 0xE4E4EA;

}  // namespace

SkinSettingsWindow::SkinSettingsWindow(std::string programFolder, WindowBackground& mainBackground,
                                       BorderColorTargets mainTargets)
    : window(platform::WindowDesign{
          .title = "背景皮肤修改",
          .width = kWidth,
          .height = kHeight,
          .backgroundColor = 0xF7F7F9,
          .backgroundPicture = ":/window/skin_window_tile.png",
          .icon = resources::ProgramIconPath(),
          .closeOnEscape = true,
      }),
      programFolder_(std::move(programFolder)),
      mainBackground_(mainBackground),
      mainTargets_(mainTargets) {
  pictureDialog.filter = "*.jpg,*.gif,*.png|*.jpg;*.gif;*.png|所有文件|*.*";
  pictureDialog.defaultExtension = "JPEG";
  window.Build = [this] {
    // A fixed frame: the window keeps its size.
    window.widget()->setFixedSize(kWidth, kHeight);
    pathCaption.Create(window, {.place = {16, 16, 64, 16}, .caption = "图片路径"});
    picturePathBox.Create(window, {.place = {80, 13, 104, 20}});
    pickPictureButton.Create(window, {.place = {181, 8, 64, 24}, .caption = "打开图片",
                                      .faceTopColor = kButtonFaceTop, .faceBottomColor = kButtonFaceBottom});
    pickPictureButton.Clicked = [this] { PickSkinPicture(); };
    modeCaption.Create(window, {.place = {16, 56, 55, 24}, .caption = "背景方式"});
    // The index -1 starts with no item chosen until LoadSkinSettings runs. The item order matters:
    // PreviewBackgroundMode casts the index to PictureMode, and LoadSkinSettings casts the mode
    // back to an index.
    modeBox.Create(window, {.place = {80, 58, 81, 20}, .items = {"左上", "平铺", "居中", "缩放"}, .currentIndex = -1});
    modeBox.SelectionChanged = [this] { PreviewBackgroundMode(); };
    colorCaption.Create(window, {.place = {16, 100, 48, 16}, .caption = "边框颜色"});
    borderColorPicker.Create(window, {.place = {80, 96, 80, 24}});
    borderColorPicker.ColorChanged = [this] { PreviewBorderColor(); };
    saveButton.Create(window, {.place = {99, 146, 60, 25}, .caption = "保存设置",
                               .faceTopColor = kButtonFaceTop, .faceBottomColor = kButtonFaceBottom});
    saveButton.Clicked = [this] { SaveSkinSettings(); };
  };
  window.Created = [this] { LoadSkinSettings(); };
}

void SkinSettingsWindow::LoadSkinSettings() {
  // Passing "0" as the missing path means a missing key 2 shows 0 in the path box rather than an
  // empty text.
  const SkinSettings saved = ReadSkinSettings(programFolder_, "0");
  borderColorPicker.SetColor(ColorRefToRgb(saved.borderColor));
  picturePathBox.SetText(saved.picturePath);
  // The mode text chooses its item; any other text leaves none chosen.
  const std::optional<PictureMode> mode = PictureModeFromText(saved.modeText);
  modeBox.SetCurrentIndex(mode ? static_cast<int>(*mode) : -1);
  // The dialog starts each opening as designed: no title, no file name, the program folder.
  pictureDialog.title.clear();
  pictureDialog.fileName.clear();
  pictureDialog.initialFolder = programFolder_;
}

void SkinSettingsWindow::PickSkinPicture() {
  platform::ShowCommonDialog(pictureDialog);
  // The box is filled before the check, and the check reads the box back rather than the dialog's
  // name.
  picturePathBox.SetText(pictureDialog.fileName);
  if (picturePathBox.Text().empty()) {
    platform::Tell("选择图片失败！！");
    return;
  }
  mainBackground_.SetPicture(platform::ReadWholeFile(picturePathBox.Text()));
}

void SkinSettingsWindow::PreviewBackgroundMode() {
  const int index = modeBox.CurrentIndex();
  // An index outside 0 to 3, such as -1 when nothing is chosen, changes nothing.
  if (index >= 0 && index <= 3) mainBackground_.SetMode(static_cast<PictureMode>(index));
}

void SkinSettingsWindow::PreviewBorderColor() {
  // The picker gives 0xRRGGBB, which is converted here to a colour value; an orange 0xFF8000
  // becomes 33023 (0x0080FF), and ApplyBorderColor turns it back.
  ApplyBorderColor(mainTargets_, RgbToColorRef(borderColorPicker.Color()));
}

void SkinSettingsWindow::SaveSkinSettings() {
  const std::int32_t color = RgbToColorRef(borderColorPicker.Color());
  // The mode is saved as the box's text, not its index, so key 3 holds the item text that
  // PictureModeFromText compares at start-up.
  const bool saved = WriteSkinSettings(
      programFolder_, {.borderColor = color, .picturePath = picturePathBox.Text(), .modeText = modeBox.Text()});
  // This runs before the result is checked, so the caption buttons take the colour even when the
  // save fails.
  ApplyCaptionButtonColor(mainTargets_, color);
  if (!saved) {
    // Nothing is lost: the file is as it was and the window stays open with the user's choices.
    platform::Tell("皮肤设置保存失败！无法写入" + SkinFilePath(programFolder_) + "，原来的设置没有改变。",
                   platform::Icon::Warning);
    return;
  }
  platform::Tell("皮肤设置成功！下次启动全部生效！");
  platform::DestroyWindow(window);
}

}  // namespace frame
