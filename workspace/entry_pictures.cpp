#include "workspace/entry_pictures.h"

#include "resources/program_resources.h"

namespace workspace {
namespace {

// The small captions beside the pictures: three characters in 32 x 12 pixels.
constexpr platform::FontDesign kCaptionFont{.pixelSize = 10};

}  // namespace

const std::vector<std::string>& EntryPictures::MoodCaptions() {
  static const std::vector<std::string> captions = {"发呆", "小哭", "大哭", "愤怒",  "高兴", "害怕",
                                                     "害羞", "痛苦", "冤枉", "爱情1", "爱情2"};
  return captions;
}

const std::vector<std::string>& EntryPictures::WeatherCaptions() {
  static const std::vector<std::string> captions = {"晴", "阴", "多云", "雨", "雪"};
  return captions;
}

platform::Bytes EntryPictures::BuiltInPicture(const std::string& caption) {
  const auto& moods = MoodCaptions();
  const auto& weathers = WeatherCaptions();
  if (std::find(moods.begin(), moods.end(), caption) == moods.end() &&
      std::find(weathers.begin(), weathers.end(), caption) == weathers.end()) {
    return {};
  }
  return resources::ResourceBytes(":/pictures/" + caption + ".gif");
}

platform::Bytes EntryPictures::DefaultMood() { return BuiltInPicture("发呆"); }
platform::Bytes EntryPictures::DefaultWeather() { return BuiltInPicture("晴"); }

EntryPictures::EntryPictures() {
  const std::vector<void (EntryPictures::*)()> moods = {
      &EntryPictures::ChooseMoodDazed,  &EntryPictures::ChooseMoodCry,    &EntryPictures::ChooseMoodCryLoud,
      &EntryPictures::ChooseMoodAngry,  &EntryPictures::ChooseMoodHappy,  &EntryPictures::ChooseMoodScared,
      &EntryPictures::ChooseMoodShy,    &EntryPictures::ChooseMoodInPain, &EntryPictures::ChooseMoodWronged,
      &EntryPictures::ChooseMoodLove1,  &EntryPictures::ChooseMoodLove2};
  for (std::size_t i = 0; i < moods.size(); ++i) {
    moodMenu.items.push_back({MoodCaptions()[i], [this, choose = moods[i]] { (this->*choose)(); }});
  }
  const std::vector<void (EntryPictures::*)()> weathers = {
      &EntryPictures::ChooseWeatherSunny, &EntryPictures::ChooseWeatherOvercast, &EntryPictures::ChooseWeatherCloudy,
      &EntryPictures::ChooseWeatherRain, &EntryPictures::ChooseWeatherSnow};
  for (std::size_t i = 0; i < weathers.size(); ++i) {
    weatherMenu.items.push_back({WeatherCaptions()[i], [this, choose = weathers[i]] { (this->*choose)(); }});
  }
}

void EntryPictures::Create(platform::Window& window) {
  window_ = &window;
  weatherCaption.Create(window, {.place = {754, 174, 32, 12}, .caption = "天气：", .font = kCaptionFont});
  weatherPicture.Create(window, {.place = {795, 164, 38, 30}, .fitAndAnimate = true});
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
  if (window_) platform::PopupMenu(*window_, moodMenu);
}

void EntryPictures::PopupWeatherMenu() {
  if (window_) platform::PopupMenu(*window_, weatherMenu);
}

void EntryPictures::ChooseMoodDazed() { moodPicture.SetPicture(BuiltInPicture("发呆")); }
void EntryPictures::ChooseMoodCry() { moodPicture.SetPicture(BuiltInPicture("小哭")); }
void EntryPictures::ChooseMoodCryLoud() { moodPicture.SetPicture(BuiltInPicture("大哭")); }
void EntryPictures::ChooseMoodAngry() { moodPicture.SetPicture(BuiltInPicture("愤怒")); }
void EntryPictures::ChooseMoodHappy() { moodPicture.SetPicture(BuiltInPicture("高兴")); }
void EntryPictures::ChooseMoodScared() { moodPicture.SetPicture(BuiltInPicture("害怕")); }
void EntryPictures::ChooseMoodShy() { moodPicture.SetPicture(BuiltInPicture("害羞")); }
void EntryPictures::ChooseMoodInPain() { moodPicture.SetPicture(BuiltInPicture("痛苦")); }
void EntryPictures::ChooseMoodWronged() { moodPicture.SetPicture(BuiltInPicture("冤枉")); }
void EntryPictures::ChooseMoodLove1() { moodPicture.SetPicture(BuiltInPicture("爱情1")); }
void EntryPictures::ChooseMoodLove2() { moodPicture.SetPicture(BuiltInPicture("爱情2")); }
void EntryPictures::ChooseWeatherSunny() { weatherPicture.SetPicture(BuiltInPicture("晴")); }
void EntryPictures::ChooseWeatherOvercast() { weatherPicture.SetPicture(BuiltInPicture("阴")); }
void EntryPictures::ChooseWeatherCloudy() { weatherPicture.SetPicture(BuiltInPicture("多云")); }
void EntryPictures::ChooseWeatherRain() { weatherPicture.SetPicture(BuiltInPicture("雨")); }
void EntryPictures::ChooseWeatherSnow() { weatherPicture.SetPicture(BuiltInPicture("雪")); }

}  // namespace workspace
