#include "frame/skin_settings.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "resources/program_resources.h"

namespace frame {
namespace {

constexpr const char* kSection = "history";

// An absolute path that names no file on any machine this program runs on, so that a first start
// shows the built-in picture.
constexpr const char* kDefaultPicturePath = "/岚笺日记本/皮肤/默认背景.jpg";

struct ModeName {
  PictureMode mode;
  const char* text;
};
constexpr ModeName kModeNames[] = {
    {PictureMode::TopLeft, "左上"},
    {PictureMode::Tile, "平铺"},
    {PictureMode::Centre, "居中"},
    {PictureMode::Stretch, "缩放"},
};

using platform::FaceEnd;
using platform::FrameLine;

void SetFace(platform::Button* button, FaceEnd end, platform::Rgb color) {
  if (button) button->SetFaceColor(end, color);
}

// Rows 1 to 8 of the targets.
void ApplyMainRows(const BorderColorTargets& t, platform::Rgb color) {
  if (t.editingPanel) {
    t.editingPanel->SetFrameColor(FrameLine::Inner, color);
    t.editingPanel->SetFrameColor(FrameLine::OuterTopLeft, color);
    t.editingPanel->SetFrameColor(FrameLine::OuterBottomRight, color);
  }
  SetFace(t.newButton, FaceEnd::Top, color);
  SetFace(t.printButton, FaceEnd::Top, color);
  SetFace(t.deleteButton, FaceEnd::Top, color);
  if (t.moodPicture) t.moodPicture->SetBackColor(color);
  if (t.weatherPicture) t.weatherPicture->SetBackColor(color);
}

// Rows 9 to 14.
void ApplyCaptionRows(const BorderColorTargets& t, platform::Rgb color) {
  SetFace(t.minimizeButton, FaceEnd::Top, color);
  SetFace(t.maximizeButton, FaceEnd::Top, color);
  SetFace(t.closeButton, FaceEnd::Top, color);
  SetFace(t.minimizeButton, FaceEnd::Bottom, color);
  SetFace(t.maximizeButton, FaceEnd::Bottom, color);
  SetFace(t.closeButton, FaceEnd::Bottom, color);
}

}  // namespace

std::string SkinFilePath(const std::string& programFolder) { return programFolder + "/Skin.ini"; }

std::string DefaultSkinText() {
  return std::string("[history]\r\n1=33023\r\n2=") + kDefaultPicturePath + "\r\n3=缩放\r\n";
}

platform::Bytes DefaultSkinPicture() { return resources::ResourceBytes(":/window/default_skin.jpg"); }

std::optional<PictureMode> PictureModeFromText(std::string_view text) {
  for (const ModeName& m : kModeNames) {
    if (text == m.text) return m.mode;
  }
  return std::nullopt;
}

std::string PictureModeText(PictureMode mode) {
  for (const ModeName& m : kModeNames) {
    if (m.mode == mode) return m.text;
  }
  return {};
}

platform::Rgb ColorRefToRgb(std::int32_t colorRef) {
  const auto v = static_cast<std::uint32_t>(colorRef);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

std::int32_t RgbToColorRef(platform::Rgb rgb) {
  return static_cast<std::int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

std::int32_t ColorRefFromText(std::string_view text) {
  const double n = std::trunc(platform::ToNumber(text));
  if (std::isnan(n)) return 0;
  if (n >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (n <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}

bool CreateSkinFileIfMissing(const std::string& programFolder) {
  const std::string path = SkinFilePath(programFolder);
  if (platform::FileExists(path)) return true;
  return platform::WriteWholeFile(path, platform::ToBytes(DefaultSkinText()));
}

bool SkinFileIsReadable(const std::string& path) {
  // Not a regular file (a FIFO would block the read) or larger than any settings file the program writes:
  // read as missing. Reading such a file whole would hold the window for as long as it takes.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return !ec && size <= kSkinFileSizeLimit;
}

SkinSettings ReadSkinSettings(const std::string& programFolder, const std::string& missingPicturePath) {
  const std::string path = SkinFilePath(programFolder);
  SkinSettings s;
  if (!SkinFileIsReadable(path)) {
    // Every key at its default, as for a missing file.
    s.picturePath = missingPicturePath;
    s.modeText = "0";
    s.borderColor = 0;
    return s;
  }
  s.picturePath = platform::ReadIniItem(path, kSection, "2", missingPicturePath);
  s.modeText = platform::ReadIniItem(path, kSection, "3", "0");
  s.borderColor = ColorRefFromText(platform::ReadIniItem(path, kSection, "1", "0"));
  return s;
}

bool WriteSkinSettings(const std::string& programFolder, const SkinSettings& settings) {
  // One write of the whole new file: a key that cannot be written (a picture path with a line break)
  // or a failed write (a full disk) leaves the file as it was, never half a save.
  return platform::WriteIniItems(SkinFilePath(programFolder), kSection,
                                 {{"1", std::to_string(settings.borderColor)},
                                  {"2", settings.picturePath},
                                  {"3", settings.modeText}});
}

void ApplyBorderColorAtStart(const BorderColorTargets& targets, std::int32_t colorRef) {
  ApplyMainRows(targets, ColorRefToRgb(colorRef));
  // The caption buttons take the colour the editing panel now shows.
  const platform::Rgb shown =
      targets.editingPanel ? targets.editingPanel->FrameColor(FrameLine::OuterTopLeft) : ColorRefToRgb(colorRef);
  ApplyCaptionRows(targets, shown);
}

void ApplyBorderColor(const BorderColorTargets& targets, std::int32_t colorRef) {
  ApplyMainRows(targets, ColorRefToRgb(colorRef));
  ApplyCaptionRows(targets, ColorRefToRgb(colorRef));
}

void ApplyCaptionButtonColor(const BorderColorTargets& targets, std::int32_t colorRef) {
  ApplyCaptionRows(targets, ColorRefToRgb(colorRef));
}

SkinSettings ApplySkinAtStart(const std::string& programFolder, WindowBackground& background,
                              const BorderColorTargets& targets) {
  // A file that cannot be written leaves every key at its default: no picture path, mode "0", black.
  CreateSkinFileIfMissing(programFolder);
  const SkinSettings s = ReadSkinSettings(programFolder);
  background.SetPicture(s.picturePath.empty() ? platform::Bytes{} : platform::ReadWholeFile(s.picturePath));
  // No file, an empty file, or bytes that are no picture: the built-in picture.
  if (!background.HasDrawablePicture()) background.SetPicture(DefaultSkinPicture());
  if (const std::optional<PictureMode> mode = PictureModeFromText(s.modeText)) background.SetMode(*mode);
  ApplyBorderColorAtStart(targets, s.borderColor);
  return s;
}

}  // namespace frame
