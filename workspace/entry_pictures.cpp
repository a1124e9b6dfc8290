/*
 * Builds the mood and weather pickers from one table of built-in pictures. The table gives each
 * kind's captions, the bytes for a caption, and one menu item per entry. Each item shows its
 * caption's picture. The constructor only fills the menus; Create stores the window they pop up
 * on, so it must run first.
 */
#include "workspace/entry_pictures.h"

#include "resources/program_resources.h"

namespace workspace {
namespace {

// The small captions beside the pictures: three characters in 32 x 12 pixels.
constexpr platform::FontDesign kCaptionFont{.pixelSize = 10};

enum class PictureKind { Mood, Weather };

// The built-in pictures, each kind in its menu order; a picture's caption names its resource.
struct BuiltIn {
  PictureKind kind;
  const char* caption;
};
// Order within each kind sets both the menu order and the caption lists; the first of each kind is
// the picture the defaults name.
constexpr BuiltIn kBuiltIns[] = {
    {PictureKind::Mood, "发呆"},    {PictureKind::Mood, "小哭"},    {PictureKind::Mood, "大哭"},
    {PictureKind::Mood, "愤怒"},    {PictureKind::Mood, "高兴"},    {PictureKind::Mood, "害怕"},
    {PictureKind::Mood, "害羞"},    {PictureKind::Mood, "痛苦"},    {PictureKind::Mood, "冤枉"},
    {PictureKind::Mood, "爱情1"},   {PictureKind::Mood, "爱情2"},   {PictureKind::Weather, "晴"},
    {PictureKind::Weather, "阴"},   {PictureKind::Weather, "多云"}, {PictureKind::Weather, "雨"},
    {PictureKind::Weather, "雪"},
};

std::vector<std::string> CaptionsOf(PictureKind kind) {
  std::vector<std::string> captions;
  for (const BuiltIn& b : kBuiltIns) {
    if (b.kind == kind) captions.emplace_back(b.caption);
  }
  return captions;
}

}  // namespace

const std::vector<std::string>& EntryPictures::MoodCaptions() {
  // Built once on first call and kept, so the returned reference stays valid for the rest of the
  // run.
  static const std::vector<std::string> captions = CaptionsOf(PictureKind::Mood);
  return captions;
}

const std::vector<std::string>& EntryPictures::WeatherCaptions() {
  static const std::vector<std::string> captions = CaptionsOf(PictureKind::Weather);
  return captions;
}

platform::Bytes EntryPictures::BuiltInPicture(const std::string& caption) {
  // Only a caption in the table builds a resource path, so an unknown caption gives empty bytes
  // and no resource is looked up.
  for (const BuiltIn& b : kBuiltIns) {
    if (caption == b.caption) return resources::ResourceBytes(":/pictures/" + caption + ".gif");
  }
  return {};
}

platform::Bytes EntryPictures::DefaultMood() { return BuiltInPicture("发呆"); }
platform::Bytes EntryPictures::DefaultWeather() { return BuiltInPicture("晴"); }

EntryPictures::EntryPictures() {
  for (const BuiltIn& b : kBuiltIns) {
    const std::string caption = b.caption;
    if (b.kind == PictureKind::Mood) {
      // Each item's action captures this; copying is deleted so no copy carries items bound to the
      // original object.
      moodMenu.items.push_back({caption, [this, caption] { ChooseMood(caption); }});
    } else {
      weatherMenu.items.push_back({caption, [this, caption] { ChooseWeather(caption); }});
    }
  }
}

void EntryPictures::Create(platform::Window& window) {
  window_ = &window;
  weatherCaption.Create(window, {.place = {754, 174, 32, 12}, .caption = "天气：", .font = kCaptionFont});
  weatherPicture.Create(window, {.place = {795, 164, 38, 30}, .fitAndAnimate = true});
  // Same place as the weather picture, laid over it so its clicks reach the menu.
  weatherClickArea.Create(window, {.place = {795, 164, 38, 30}, .handCursor = true});
  weatherClickArea.LeftButtonDown = [this] { PopupWeatherMenu(); };
  moodCaption.Create(window, {.place = {852, 174, 32, 12}, .caption = "心情：", .font = kCaptionFont});
  moodPicture.Create(window, {.place = {895, 164, 35, 30}, .fitAndAnimate = true});
  // Two pixels lower than the picture, as the form was always drawn.
  moodClickArea.Create(window, {.place = {895, 166, 35, 30}, .handCursor = true});
  moodClickArea.LeftButtonDown = [this] { PopupMoodMenu(); };
}

void EntryPictures::ShowDefaults() {
  moodPicture.SetPicture(DefaultMood());
  weatherPicture.SetPicture(DefaultWeather());
}

void EntryPictures::PopupMoodMenu() {
  // Before Create, window_ is null and the click does nothing.
  if (window_) platform::PopupMenu(*window_, moodMenu);
}

void EntryPictures::PopupWeatherMenu() {
  if (window_) platform::PopupMenu(*window_, weatherMenu);
}

void EntryPictures::ChooseMood(const std::string& caption) { moodPicture.SetPicture(BuiltInPicture(caption)); }

void EntryPictures::ChooseWeather(const std::string& caption) { weatherPicture.SetPicture(BuiltInPicture(caption)); }

}  // namespace workspace
