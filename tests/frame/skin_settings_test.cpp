// Skin.ini as the start-up reads and applies it: the file written when missing, the three keys and
// their defaults, the picture modes drawn on a real window, and the fourteen units that take the border
// colour.
#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <string>

#include "frame/skin_settings.h"
#include "frame/window_background.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/units.h"
#include "platform/window.h"
#include "skin_stand_in_window.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"

namespace {

using frame::PictureMode;
using frame_test::Png;
using platform::Bytes;
using platform::FrameLine;

TEST(SkinSettings, TheDefaultTextHasFourLinesAndAPathThatNamesNoFile) {
  const std::string text = frame::DefaultSkinText();
  const std::string head = "[history]\r\n1=33023\r\n2=";
  const std::string tail = "\r\n3=缩放\r\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
  const std::string path = text.substr(head.size(), text.size() - head.size() - tail.size());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.size() - 4), ".jpg");
  EXPECT_FALSE(platform::FileExists(path));
  // 32 bytes besides the path, in the file's encoding.
  EXPECT_EQ(platform::ToBytes(text).size(), 32 + platform::ToBytes(path).size());
}

// How many times a file of that name was put in place in the folder (renamed onto its name) while `act`
// ran; a write that replaces the file atomically counts once.
int ReplacementsOf(const std::string& folder, const std::string& name, const std::function<void()>& act) {
  const int fd = ::inotify_init1(IN_NONBLOCK);
  EXPECT_GE(fd, 0);
  // The temporary files' creations are watched too: they stand between two renames, which the kernel
  // would otherwise merge into one event.
  EXPECT_GE(::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  act();
  int count = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++count;
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return count;
}

// A save of the skin settings replaces Skin.ini once, with all three keys; a key that cannot be written
// leaves the file as it was without writing it at all (a missing file stays missing).
TEST(SkinSettings, ASaveWritesTheWholeFileOnceOrNotAtAll) {
  const std::string before = "; 皮肤\r\n[history]\r\n1=255\r\n2=/旧.jpg\r\n3=平铺\r\n[other]\r\nx=1\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // the file before the save; none: missing
    std::string picturePath;
    int replacements;
    std::optional<std::string> after;  // none: missing
  };
  const Case cases[] = {
      {"existing", before, "/新.jpg", 1,
       "; 皮肤\r\n[history]\r\n1=33023\r\n2=/新.jpg\r\n3=居中\r\n[other]\r\nx=1\r\n"},
      {"missing", std::nullopt, "/新.jpg", 1, "[history]\r\n1=33023\r\n2=/新.jpg\r\n3=居中\r\n"},
      {"existing, a path with a line break", before, "/新\n.jpg", 0, before},
      {"missing, a path with a line break", std::nullopt, "/新\n.jpg", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder folder;
    const std::string path = frame::SkinFilePath(folder.path());
    if (c.file) ASSERT_TRUE(platform::WriteWholeFile(path, platform::ToBytes(*c.file)));
    bool saved = false;
    EXPECT_EQ(ReplacementsOf(folder.path(), "Skin.ini", [&] {
                saved = frame::WriteSkinSettings(folder.path(), {33023, c.picturePath, "居中"});
              }),
              c.replacements);
    EXPECT_EQ(saved, c.replacements == 1);
    EXPECT_EQ(platform::FileExists(path), c.after.has_value());
    if (c.after) EXPECT_EQ(platform::ReadWholeFile(path), platform::ToBytes(*c.after));
  }
}

TEST(SkinSettings, ColourTextsAndModeTexts) {
  struct ColourCase {
    const char* text;
    std::int32_t want;
  };
  const ColourCase colours[] = {{"33023", 33023},     {"33023.5", 33023}, {"-1.7", -1},   {"", 0},
                                {"abc", 0},            {" 255x", 255},     {"1e5", 1},     {"99999999999", 2147483647},
                                {"-99999999999", -2147483647 - 1}};
  for (const ColourCase& c : colours) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(frame::ColorRefFromText(c.text), c.want);
  }
  EXPECT_EQ(frame::ColorRefToRgb(33023), 0xFF8000u);  // 0x00BBGGRR: red 255, green 128
  EXPECT_EQ(frame::ColorRefToRgb(0x00123456), 0x563412u);
  EXPECT_EQ(frame::RgbToColorRef(0xFF8000), 33023);

  struct ModeCase {
    const char* text;
    std::optional<PictureMode> want;
  };
  const ModeCase modes[] = {{"左上", PictureMode::TopLeft}, {"平铺", PictureMode::Tile},
                            {"居中", PictureMode::Centre},  {"缩放", PictureMode::Stretch},
                            {"缩放 ", std::nullopt},       {"0", std::nullopt},
                            {"", std::nullopt},            {"3", std::nullopt}};
  for (const ModeCase& c : modes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(frame::PictureModeFromText(c.text), c.want);
  }
  EXPECT_EQ(frame::PictureModeText(PictureMode::Tile), "平铺");
}

// The stand-in main window, and Skin.ini in a folder of its own.
class SkinWindow : public ::testing::Test, protected frame_test::SkinStandInWindow {
 protected:
  void SetUp() override { LoadStandIn(); }
  void TearDown() override {
    UnloadStandIn();
    testsupport::ProcessDeferredDeletes();
  }
  QRgb Pixel(int x, int y) { return window.widget()->grab().toImage().pixel(x, y) & 0xFFFFFF; }
  void WriteSkin(const std::string& text) {
    ASSERT_TRUE(platform::WriteWholeFile(frame::SkinFilePath(folder.path()), platform::ToBytes(text)));
  }

  testsupport::TempFolder folder;
};

TEST_F(SkinWindow, AFirstStartWritesTheDefaultFileAndShowsTheBuiltInPictureStretchedInOrange) {
  const frame::SkinSettings read = frame::ApplySkinAtStart(folder.path(), background, Targets());
  EXPECT_EQ(platform::ReadWholeFile(frame::SkinFilePath(folder.path())), platform::ToBytes(frame::DefaultSkinText()));
  EXPECT_EQ(read.borderColor, 33023);
  EXPECT_EQ(read.modeText, "缩放");
  EXPECT_EQ(background.Picture(), frame::DefaultSkinPicture());
  EXPECT_FALSE(background.Picture().empty());
  EXPECT_EQ(background.Mode(), PictureMode::Stretch);
  EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, 0xFF8000));
  // The built-in picture covers the whole window: no pixel of the blue background colour in its corners.
  EXPECT_NE(Pixel(1, 1), 0x0000FFu);
  EXPECT_NE(Pixel(398, 298), 0x0000FFu);
}

TEST_F(SkinWindow, AnExistingFileIsReadAsItIsAndNotRewritten) {
  const std::string picture = folder.file("红.png");
  ASSERT_TRUE(platform::WriteWholeFile(picture, Png(10, 10, Qt::red)));
  const std::string text = "; mine\r\n[History]\r\n1=65280.9\r\n2=" + picture + "\r\n3=平铺\r\n";
  WriteSkin(text);
  frame::ApplySkinAtStart(folder.path(), background, Targets());
  EXPECT_EQ(platform::ReadWholeFile(frame::SkinFilePath(folder.path())), platform::ToBytes(text));
  EXPECT_EQ(background.Picture(), Png(10, 10, Qt::red));
  EXPECT_EQ(background.Mode(), PictureMode::Tile);
  EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, 0x00FF00));
}

TEST_F(SkinWindow, MissingKeysAndPicturesThatDoNotShowFallBackToTheDefaults) {
  const std::string garbage = folder.file("坏.jpg");
  ASSERT_TRUE(platform::WriteWholeFile(garbage, Bytes(500, 7)));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("empty.jpg"), {}));
  struct Case {
    std::string text;
    PictureMode mode;
    platform::Rgb colour;
  };
  const Case cases[] = {
      {"[history]\r\n", PictureMode::Stretch, 0x000000},                            // every key missing
      {"[history]\r\n2=" + folder.file("无.jpg") + "\r\n3=缩放 \r\n", PictureMode::Stretch, 0x000000},
      {"[history]\r\n1=255\r\n2=" + garbage + "\r\n3=居中\r\n", PictureMode::Centre, 0xFF0000},
      {"[history]\r\n2=" + folder.file("empty.jpg") + "\r\n3=左上\r\n", PictureMode::TopLeft, 0x000000},
      {"[history]\r\n2=0\r\n3=0\r\n", PictureMode::Stretch, 0x000000},
      {"[history]\r\n3=平铺 \r\n", PictureMode::Stretch, 0x000000},  // 平铺 and a blank: no mode of the four
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    background.SetMode(PictureMode::Stretch);  // as the window was made
    WriteSkin(c.text);
    frame::ApplySkinAtStart(folder.path(), background, Targets());
    EXPECT_EQ(background.Picture(), frame::DefaultSkinPicture());
    EXPECT_EQ(background.Mode(), c.mode);
    EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, c.colour));
  }
}

TEST_F(SkinWindow, AFileThatCannotBeWrittenLeavesEveryKeyAtItsDefault) {
  // A program folder that is gone: Skin.ini can be neither written nor read.
  const std::string gone = folder.file("gone");
  frame::ApplySkinAtStart(gone, background, Targets());
  EXPECT_FALSE(platform::FileExists(frame::SkinFilePath(gone)));
  EXPECT_EQ(background.Picture(), frame::DefaultSkinPicture());
  EXPECT_EQ(background.Mode(), PictureMode::Stretch);
  EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, 0x000000));
}

// A Skin.ini larger than any the program writes is read as missing, at once, and left as it is; one
// just within the limit is read.
TEST_F(SkinWindow, AnOversizedFileIsReadAsMissing) {
  const std::string picture = folder.file("红.png");
  ASSERT_TRUE(platform::WriteWholeFile(picture, Png(10, 10, Qt::red)));
  const std::string keys = "[history]\r\n1=65280\r\n2=" + picture + "\r\n3=平铺\r\n";
  // The file's bytes (GB18030), padded with a comment line to the size.
  const auto padded = [&](std::size_t size) {
    Bytes bytes = platform::ToBytes(keys + ";");
    bytes.resize(size - 2, 'x');
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
  };
  struct Case {
    Bytes file;
    bool read;
  };
  const Case cases[] = {{padded(frame::kSkinFileSizeLimit), true}, {padded(frame::kSkinFileSizeLimit + 1), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.size());
    background.SetMode(PictureMode::Stretch);
    ASSERT_TRUE(platform::WriteWholeFile(frame::SkinFilePath(folder.path()), c.file));
    frame::ApplySkinAtStart(folder.path(), background, Targets());
    EXPECT_EQ(background.Picture(), c.read ? Png(10, 10, Qt::red) : frame::DefaultSkinPicture());
    EXPECT_EQ(background.Mode(), c.read ? PictureMode::Tile : PictureMode::Stretch);
    EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, c.read ? 0x00FF00 : 0x000000));
    EXPECT_EQ(platform::ReadWholeFile(frame::SkinFilePath(folder.path())), c.file);
  }
}

TEST_F(SkinWindow, TheFourPictureModesDrawUnderTheUnits) {
  // A red 40 x 20 picture on the blue window of 400 x 300.
  background.SetPicture(Png(40, 20, Qt::red));
  struct Case {
    PictureMode mode;
    QPoint point;
    QRgb want;
  };
  const Case cases[] = {
      {PictureMode::TopLeft, {5, 5}, 0xFF0000},   {PictureMode::TopLeft, {45, 5}, 0x0000FF},
      {PictureMode::TopLeft, {200, 150}, 0x0000FF}, {PictureMode::Tile, {45, 5}, 0xFF0000},
      {PictureMode::Tile, {395, 295}, 0xFF0000},  {PictureMode::Tile, {200, 150}, 0xFF0000},
      {PictureMode::Centre, {200, 150}, 0xFF0000}, {PictureMode::Centre, {5, 5}, 0x0000FF},
      {PictureMode::Centre, {221, 150}, 0x0000FF}, {PictureMode::Stretch, {395, 295}, 0xFF0000},
      {PictureMode::Stretch, {5, 5}, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SCOPED_TRACE(c.point.x());
    background.SetMode(c.mode);
    EXPECT_EQ(Pixel(c.point.x(), c.point.y()), c.want);
  }
  // The units stand above the picture: the panel keeps its own colour.
  panel.SetFrameColor(FrameLine::OuterTopLeft, 0x00FF00);
  EXPECT_EQ(Pixel(200, 152), 0x00FF00u);
  // Bytes that are no picture show none.
  background.SetPicture(Bytes(100, 1));
  EXPECT_FALSE(background.HasDrawablePicture());
  EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
}

TEST_F(SkinWindow, APreviewColoursAllFourteenRowsAndTheSaveOnlyTheCaptionButtons) {
  frame::ApplyBorderColor(Targets(), 255);  // red
  EXPECT_EQ(TargetColours(), std::vector<platform::Rgb>(14, 0xFF0000));
  frame::ApplyCaptionButtonColor(Targets(), 0xFF0000);  // blue
  std::vector<platform::Rgb> want(8, 0xFF0000);
  want.insert(want.end(), 6, 0x0000FF);
  EXPECT_EQ(TargetColours(), want);
}

}  // namespace
