// The skin settings window through its real units offscreen, beside a stand-in main window with the
// fourteen border-colour targets and the background picture: what it shows of Skin.ini, the previews
// on the main window, the save with its bytes in the file, and a save that cannot be written.
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "frame/skin_settings.h"
#include "frame/skin_settings_window.h"
#include "frame/window_background.h"
#include "platform/file_fault_injection.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/units.h"
#include "platform/window.h"
#include "skin_stand_in_window.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using frame::PictureMode;
using frame_test::Png;
using platform::Bytes;

constexpr platform::Rgb kUntouched = 0x123456;  // the targets' colour before the window does anything

// The skin settings window beside the stand-in main window.
class SkinSettingsWindowTest : public ::testing::Test, protected frame_test::SkinStandInWindow {
 protected:
  void SetUp() override {
    LoadStandIn();
    frame::ApplyBorderColor(Targets(), frame::RgbToColorRef(kUntouched));
  }
  void TearDown() override {
    platform::UnloadWindow(skin.window);
    UnloadStandIn();
    testsupport::ProcessDeferredDeletes();
  }
  std::string SkinPath() const { return frame::SkinFilePath(folder.path()); }
  void WriteSkin(const std::optional<std::string>& text) {
    if (text) {
      ASSERT_TRUE(platform::WriteWholeFile(SkinPath(), platform::ToBytes(*text)));
    } else {
      platform::RemoveFile(SkinPath());
    }
  }
  Bytes SkinBytes() const { return platform::ReadWholeFile(SkinPath()); }
  void Open() {
    ASSERT_TRUE(platform::LoadWindow(skin.window, false));
    ASSERT_TRUE(skin.window.IsLoaded());
  }
  // What the user does in the window.
  void ChooseMode(int index) { qobject_cast<QComboBox*>(skin.modeBox.widget())->setCurrentIndex(index); }
  void ChooseColour(testsupport::ScriptedDialogs& dialogs, platform::Rgb colour) {
    dialogs.AnswerColorDialog(colour);
    QTest::mouseClick(skin.borderColorPicker.widget(), Qt::LeftButton);
  }
  void PickPicture(testsupport::ScriptedDialogs& dialogs, std::optional<std::string> path) {
    dialogs.AnswerCommonDialog(std::move(path));
    QTest::mouseClick(skin.pickPictureButton.widget(), Qt::LeftButton);
  }
  void Save() { QTest::mouseClick(skin.saveButton.widget(), Qt::LeftButton); }

  testsupport::TempFolder folder;
  frame::SkinSettingsWindow skin{folder.path(), background, Targets()};
};

TEST_F(SkinSettingsWindowTest, TheWindowHasItsDesign) {
  Open();
  QWidget* w = skin.window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("背景皮肤修改"));
  EXPECT_EQ(w->size(), QSize(265, 226));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(skin.pathCaption.Caption(), "图片路径");
  EXPECT_EQ(skin.modeCaption.Caption(), "背景方式");
  EXPECT_EQ(skin.colorCaption.Caption(), "边框颜色");
  EXPECT_EQ(skin.pickPictureButton.Caption(), "打开图片");
  EXPECT_EQ(skin.saveButton.Caption(), "保存设置");
  EXPECT_EQ(skin.picturePathBox.widget()->geometry(), QRect(80, 13, 104, 20));
  EXPECT_EQ(skin.modeBox.widget()->geometry(), QRect(80, 58, 81, 20));
  EXPECT_EQ(skin.borderColorPicker.widget()->geometry(), QRect(80, 96, 80, 24));
  EXPECT_EQ(skin.saveButton.widget()->geometry(), QRect(99, 146, 60, 25));
  ASSERT_EQ(skin.modeBox.ItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(skin.modeBox.ItemText(i), frame::PictureModeText(static_cast<PictureMode>(i)));
  }
  // The tile is drawn over the window's background.
  EXPECT_FALSE(w->palette().brush(QPalette::Window).texture().isNull());
}

TEST_F(SkinSettingsWindowTest, EachOpeningShowsWhatSkinIniHoldsWithoutPreviewingIt) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    platform::Rgb colour;
    std::string path;
    int mode;
  };
  const Case cases[] = {
      {"no file", std::nullopt, 0x000000, "0", -1},
      {"every key", "[history]\r\n1=33023\r\n2=/皮肤/春.jpg\r\n3=平铺\r\n", 0xFF8000, "/皮肤/春.jpg", 1},
      {"a fraction, 左上", "[HISTORY]\r\n1=65280.9\r\n2=\r\n3=左上\r\n", 0x00FF00, "", 0},
      {"no key 2, 居中", "; 注释\r\n[history]\r\n1=255\r\n3=居中\r\n", 0xFF0000, "0", 2},
      {"缩放", "[history]\r\n1=16711680\r\n2=0\r\n3=缩放\r\n", 0x0000FF, "0", 3},
      {"缩放 with a blank after it", "[history]\r\n1=33023\r\n3=缩放 \r\n", 0xFF8000, "0", -1},
      {"缩放 with a full-width blank after it", "[history]\r\n1=33023\r\n3=缩放　\r\n", 0xFF8000, "0", -1},
      {"no section", "[other]\r\n1=33023\r\n3=缩放\r\n", 0x000000, "0", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSkin(c.text);
    Open();
    EXPECT_EQ(skin.borderColorPicker.Color(), c.colour);
    EXPECT_EQ(skin.picturePathBox.Text(), c.path);
    EXPECT_EQ(qobject_cast<QLineEdit*>(skin.picturePathBox.widget())->text().toStdString(), c.path);
    EXPECT_EQ(skin.modeBox.CurrentIndex(), c.mode);
    // Nothing of it reaches the main window before the user chooses.
    EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, kUntouched));
    EXPECT_EQ(background.Mode(), PictureMode::Stretch);
    EXPECT_TRUE(background.Picture().empty());
    platform::DestroyWindow(skin.window);
  }
}

TEST_F(SkinSettingsWindowTest, APickedPictureShowsAtOnceAndNoFileNameSaysSo) {
  const std::string red = folder.file("红.png");
  ASSERT_TRUE(platform::WriteWholeFile(red, Png(8, 8, Qt::red)));
  WriteSkin("[history]\r\n1=33023\r\n2=/旧.jpg\r\n3=缩放\r\n");
  testsupport::ScriptedDialogs dialogs;
  Open();

  // Cancelled at the first use: the dialog holds no file name.
  PickPicture(dialogs, std::nullopt);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "选择图片失败！！");
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::None);
  EXPECT_FALSE(dialogs.messageBoxes()[0].title.has_value());
  EXPECT_EQ(skin.picturePathBox.Text(), "");
  EXPECT_TRUE(background.Picture().empty());
  ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Open);
  EXPECT_EQ(dialogs.commonDialogs()[0].filter, "*.jpg,*.gif,*.png|*.jpg;*.gif;*.png|所有文件|*.*");
  EXPECT_EQ(dialogs.commonDialogs()[0].initialFolder, folder.path());
  EXPECT_EQ(dialogs.commonDialogs()[0].title, "");
  EXPECT_EQ(dialogs.commonDialogs()[0].defaultExtension, "JPEG");  // a name typed without one gets ".JPEG"

  PickPicture(dialogs, red);
  EXPECT_EQ(skin.picturePathBox.Text(), red);
  EXPECT_EQ(background.Picture(), Png(8, 8, Qt::red));
  // Cancelled now: the dialog still holds the last name, which is taken again; no message.
  PickPicture(dialogs, std::nullopt);
  EXPECT_EQ(skin.picturePathBox.Text(), red);
  EXPECT_EQ(background.Picture(), Png(8, 8, Qt::red));
  EXPECT_EQ(dialogs.messageBoxes().size(), 1u);
  // A file that is not there: no bytes, no picture.
  PickPicture(dialogs, folder.file("无.png"));
  EXPECT_TRUE(background.Picture().empty());
  // Nothing was saved.
  EXPECT_EQ(SkinBytes(), platform::ToBytes("[history]\r\n1=33023\r\n2=/旧.jpg\r\n3=缩放\r\n"));

  // The next opening starts the dialog afresh, without a file name.
  platform::DestroyWindow(skin.window);
  Open();
  PickPicture(dialogs, std::nullopt);
  EXPECT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(skin.picturePathBox.Text(), "");
}

TEST_F(SkinSettingsWindowTest, ModeAndColourPreviewOnTheMainWindowAtOnceButATypedPathDoesNot) {
  const std::string before = "[history]\r\n1=33023\r\n2=/旧.jpg\r\n3=缩放\r\n";
  WriteSkin(before);
  testsupport::ScriptedDialogs dialogs;
  Open();
  for (int i : {0, 1, 2, 3, 1}) {
    SCOPED_TRACE(i);
    ChooseMode(i);
    EXPECT_EQ(background.Mode(), static_cast<PictureMode>(i));
  }
  ChooseColour(dialogs, 0x3366CC);
  EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, 0x3366CC));
  EXPECT_EQ(dialogs.commonDialogs().back().color, 0xFF8000u);  // the dialog started on the saved colour
  qobject_cast<QLineEdit*>(skin.picturePathBox.widget())->insert(QString::fromStdString(folder.file("红.png")));
  EXPECT_EQ(skin.picturePathBox.Text(), "/旧.jpg" + folder.file("红.png"));
  EXPECT_TRUE(background.Picture().empty());
  EXPECT_EQ(SkinBytes(), platform::ToBytes(before));
  // Closed without saving: the previews stay.
  platform::DestroyWindow(skin.window);
  EXPECT_EQ(background.Mode(), PictureMode::Tile);
  EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, 0x3366CC));
  EXPECT_EQ(SkinBytes(), platform::ToBytes(before));
}

TEST_F(SkinSettingsWindowTest, SaveWritesTheThreeKeysKeepsEveryOtherLineRecoloursTheCaptionButtonsAndCloses) {
  const std::string red = folder.file("红.png");
  ASSERT_TRUE(platform::WriteWholeFile(red, Png(8, 8, Qt::red)));
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::optional<platform::Rgb> colour;  // chosen in the picker, or the saved one kept
    int mode;                             // chosen in the mode box, or -1 to keep what the opening showed
    bool pick;                            // the red picture picked
    std::string after;
    platform::Rgb saved;                  // the colour saved, which the caption buttons take
    int reopenedMode;                     // the mode the next opening shows
  };
  const Case cases[] = {
      {"other lines kept", "; 我的皮肤\r\n[other]\r\na=1\r\n\r\n[History]\r\n1=33023\r\n2=/旧.jpg\n3=缩放\r\n\r\n[tail]\r\nb=2",
       0x3366CC, 2, true,
       "; 我的皮肤\r\n[other]\r\na=1\r\n\r\n[History]\r\n1=13395507\r\n2=" + red + "\n3=居中\r\n\r\n[tail]\r\nb=2",
       0x3366CC, 2},
      {"no file", std::nullopt, 0xFF8000, 3, false, "[history]\r\n1=33023\r\n2=0\r\n3=缩放\r\n", 0xFF8000, 3},
      {"nothing chosen", "[history]\r\n1=33023.5\r\n2=/旧.jpg\r\n3=平铺\r\n", std::nullopt, -1, false,
       "[history]\r\n1=33023\r\n2=/旧.jpg\r\n3=平铺\r\n", 0xFF8000, 1},
      {"an unknown mode saves as empty", "[history]\r\n1=0\r\n2=/旧.jpg\r\n3=缩放　\r\n", std::nullopt, -1, false,
       "[history]\r\n1=0\r\n2=/旧.jpg\r\n3=\r\n", 0x000000, -1},
      {"缩放 and a blank is an unknown mode", "[history]\r\n1=0\r\n2=/旧.jpg\r\n3=缩放 \r\n", std::nullopt, -1, false,
       "[history]\r\n1=0\r\n2=/旧.jpg\r\n3=\r\n", 0x000000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSkin(c.before);
    testsupport::ScriptedDialogs dialogs;
    Open();
    if (c.colour) ChooseColour(dialogs, *c.colour);
    if (c.mode >= 0) ChooseMode(c.mode);
    if (c.pick) PickPicture(dialogs, red);
    // The caption buttons in another colour: the save colours them again.
    frame::ApplyCaptionButtonColor(Targets(), frame::RgbToColorRef(0x00FF00));
    const std::vector<platform::Rgb> before = TargetColours();
    const std::vector<platform::Rgb> rowsOneToEight(before.begin(), before.begin() + 8);
    Save();
    EXPECT_EQ(SkinBytes(), platform::ToBytes(c.after));
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, "皮肤设置成功！下次启动全部生效！");
    EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::None);
    EXPECT_FALSE(dialogs.messageBoxes()[0].title.has_value());
    EXPECT_FALSE(skin.window.IsLoaded());
    const std::vector<platform::Rgb> colours = TargetColours();
    EXPECT_EQ(std::vector<platform::Rgb>(colours.begin(), colours.begin() + 8), rowsOneToEight);
    EXPECT_EQ(std::vector<platform::Rgb>(colours.begin() + 8, colours.end()), std::vector<platform::Rgb>(6, c.saved));
    // What was saved is what the next opening shows.
    Open();
    EXPECT_EQ(skin.borderColorPicker.Color(), c.saved);
    EXPECT_EQ(skin.modeBox.CurrentIndex(), c.reopenedMode);
    platform::DestroyWindow(skin.window);
  }
}

TEST_F(SkinSettingsWindowTest, ASaveThatCannotBeWrittenSaysSoLeavesTheFileAndKeepsTheWindowOpen) {
  const std::string strange = folder.file("两\n行.png");
  ASSERT_TRUE(platform::WriteWholeFile(strange, Png(8, 8, Qt::red)));
  const std::string before = "; 我的\r\n[history]\r\n1=33023\r\n2=/旧.jpg\r\n3=缩放\r\n";
  const std::string failed = "皮肤设置保存失败！无法写入" + frame::SkinFilePath(folder.path()) + "，原来的设置没有改变。";
  struct Case {
    const char* name;
    std::optional<std::string> before;
    bool writeFault;      // every write of a file fails
    bool pickTwoLinePath; // a picture whose name holds a line break, which no INI line can hold
  };
  const Case cases[] = {
      {"the disk refuses", before, true, false},
      {"the disk refuses, no file", std::nullopt, true, false},
      {"a path of two lines after key 1 was written", before, false, true},
      {"a path of two lines, no file", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSkin(c.before);
    testsupport::ScriptedDialogs dialogs;
    Open();
    ChooseColour(dialogs, 0x3366CC);
    if (c.pickTwoLinePath) PickPicture(dialogs, strange);
    if (c.writeFault) platform::testhooks::ArmWriteFault(0);
    Save();
    platform::testhooks::DisarmWriteFault();
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, failed);
    EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Warning);
    if (c.before) {
      EXPECT_EQ(SkinBytes(), platform::ToBytes(*c.before));
    } else {
      EXPECT_FALSE(platform::FileExists(SkinPath()));
    }
    // Nothing of the user's choice is lost: the window is still open with it, and a save that can be
    // written goes through.
    ASSERT_TRUE(skin.window.IsLoaded());
    EXPECT_EQ(skin.borderColorPicker.Color(), 0x3366CCu);
    if (c.pickTwoLinePath) PickPicture(dialogs, folder.file("红.png"));
    Save();
    EXPECT_FALSE(skin.window.IsLoaded());
    ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
    EXPECT_EQ(dialogs.messageBoxes()[1].text, "皮肤设置成功！下次启动全部生效！");
    EXPECT_EQ(platform::ReadIniItem(SkinPath(), "history", "1"), "13395507");
  }
}

}  // namespace
