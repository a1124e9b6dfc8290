// Skin.ini, the look of the main window that the user chooses, and how the program applies it.
//
// The file: Skin.ini in the program folder, an INI file (platform/ini.h: GB18030, CR LF) with one
// section [history] and three keys:
//   1  the border colour, a Windows colour value 0x00BBGGRR written in decimal (33023 is an orange:
//      red 255, green 128, blue 0)
//   2  the full path of the background picture file
//   3  the picture mode, one of "左上" (top left), "平铺" (tile), "居中" (centre), "缩放" (stretch)
// When the file is missing at start-up it is written with DefaultSkinText. Reading, as start-up reads:
// key 1 with the default "0", turned into a number and truncated toward zero (missing: black); key 2
// without a default (missing: ""), the file it names read whole, and the built-in DefaultSkinPicture
// shown when that gives no picture; key 3 with the default "0", compared byte for byte with the four
// mode texts, any other text leaving the mode as it was (stretch, for a new window). The skin settings
// window reads the keys the same way (but with "0" for a missing key 2) and writes all three back.
//
// The border colour goes to fourteen attributes of the main window, BorderColorTargets, always in the
// same order: the editing panel's three frame colours (inner, outer top-left, outer bottom-right), the
// top face colour of 新 建, 打 印 and 删 除, the back colour of the mood and weather pictures (rows 1 to
// 8), then the top and the bottom face colour of the caption buttons 最小化, 最大化 and 关闭 (rows 9 to
// 14).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/window_background.h"
#include "platform/bytes.h"
#include "platform/units.h"

namespace frame {

// The three keys of Skin.ini as texts, as they were read.
struct SkinSettings {
  std::int32_t borderColor = 0;  // a Windows colour value, 0x00BBGGRR
  std::string picturePath{};
  std::string modeText{};
};

// The path of Skin.ini in the program folder.
std::string SkinFilePath(const std::string& programFolder);
// The whole text written when Skin.ini is missing: [history], 1=33023, 2=<a JPEG path that names no
// file>, 3=缩放, each line ended by CR LF.
std::string DefaultSkinText();
// The built-in background picture (a 1001 x 750 JPEG).
platform::Bytes DefaultSkinPicture();

// The mode that a key-3 text names; nothing for any other text.
std::optional<PictureMode> PictureModeFromText(std::string_view text);
std::string PictureModeText(PictureMode mode);

// A colour value of the file as the toolkit's 0xRRGGBB, and back.
platform::Rgb ColorRefToRgb(std::int32_t colorRef);
std::int32_t RgbToColorRef(platform::Rgb rgb);
// A key-1 text as a colour value: its leading decimal number truncated toward zero, held to the range of
// a 32-bit integer; 0 when it holds no number.
std::int32_t ColorRefFromText(std::string_view text);

// Writes Skin.ini with DefaultSkinText when it is missing; false when it is missing and cannot be written.
bool CreateSkinFileIfMissing(const std::string& programFolder);
// The largest Skin.ini that is read (the program writes a few hundred bytes); a larger one, or one that
// is no regular file, reads as a missing file: every key at its default.
inline constexpr std::uintmax_t kSkinFileSizeLimit = 64 * 1024;
// Whether Skin.ini at that path is read at all (see kSkinFileSizeLimit).
bool SkinFileIsReadable(const std::string& path);
// The three keys read as start-up reads them. A missing key 2 reads as missingPicturePath: "" at
// start-up, "0" in the skin settings window.
SkinSettings ReadSkinSettings(const std::string& programFolder, const std::string& missingPicturePath = "");
// Writes the three keys, 1, 2 and 3 in this order, each as one INI item (key 1 in decimal), keeping
// every other line of the file, in one atomic replacement of the file; a missing file or section is
// created. False when a key could not be written: the file is then left as it was before.
bool WriteSkinSettings(const std::string& programFolder, const SkinSettings& settings);

// The main window's units that take the border colour.
struct BorderColorTargets {
  platform::Label* editingPanel = nullptr;  // frame colours inner, outer top-left, outer bottom-right
  platform::Button* newButton = nullptr;
  platform::Button* printButton = nullptr;
  platform::Button* deleteButton = nullptr;
  platform::PictureBox* moodPicture = nullptr;
  platform::PictureBox* weatherPicture = nullptr;
  platform::Button* minimizeButton = nullptr;
  platform::Button* maximizeButton = nullptr;
  platform::Button* closeButton = nullptr;
};

// Start-up: rows 1 to 8 take the colour, rows 9 to 14 the editing panel's outer top-left frame colour
// read back (the same colour). A null unit is skipped.
void ApplyBorderColorAtStart(const BorderColorTargets& targets, std::int32_t colorRef);
// All fourteen rows take the colour (a preview of a chosen colour).
void ApplyBorderColor(const BorderColorTargets& targets, std::int32_t colorRef);
// Rows 9 to 14 only: the caption buttons' faces.
void ApplyCaptionButtonColor(const BorderColorTargets& targets, std::int32_t colorRef);

// The whole start-up of the skin: Skin.ini created when missing, then the background picture, the
// picture mode and the border colour it holds applied to the window. Returns what was read.
SkinSettings ApplySkinAtStart(const std::string& programFolder, WindowBackground& background,
                              const BorderColorTargets& targets);

}  // namespace frame
