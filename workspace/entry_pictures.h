// The mood and weather pictures of the entry form: two picture boxes beside the date, each under a
// transparent label that takes its clicks and pops up a menu of the built-in pictures of its kind.
// Choosing an item shows its picture at once; nothing else happens (saving stores the pictures shown,
// opening an entry shows its own).
//
// A picture is the GIF bytes as they are, never decoded and written again: what an entry holds is shown
// as it is, built in or not, and an empty picture shows an empty box.
#pragma once
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/dialogs.h"
#include "platform/units.h"
#include "platform/window.h"

namespace workspace {

class EntryPictures {
 public:
  // The captions of the built-in pictures in menu order: eleven moods (发呆 first, the default), five
  // weathers (晴 first, the default).
  static const std::vector<std::string>& MoodCaptions();
  static const std::vector<std::string>& WeatherCaptions();
  // The bytes of the built-in picture with that caption; empty for any other caption.
  static platform::Bytes BuiltInPicture(const std::string& caption);
  static platform::Bytes DefaultMood();
  static platform::Bytes DefaultWeather();

  EntryPictures();
  EntryPictures(const EntryPictures&) = delete;
  EntryPictures& operator=(const EntryPictures&) = delete;

  // Makes the units at their places (they do not follow the window's size).
  void Create(platform::Window& window);

  const platform::Bytes& Mood() const { return moodPicture.Picture(); }
  const platform::Bytes& Weather() const { return weatherPicture.Picture(); }
  void ShowMood(const platform::Bytes& picture) { moodPicture.SetPicture(picture); }
  void ShowWeather(const platform::Bytes& picture) { weatherPicture.SetPicture(picture); }
  // 发呆 and 晴.
  void ShowDefaults();

  void PopupMoodMenu();
  void PopupWeatherMenu();

  // A menu item chosen: the built-in picture with that caption shown (an empty box for a caption that
  // names none).
  void ChooseMood(const std::string& caption);
  void ChooseWeather(const std::string& caption);

  platform::TransparentLabel weatherCaption;    // "天气："
  platform::PictureBox weatherPicture;          // the WeatherPicture (图片框2)
  platform::TransparentLabel weatherClickArea;  // over the weather picture, takes its clicks
  platform::TransparentLabel moodCaption;       // "心情："
  platform::PictureBox moodPicture;             // the MoodPicture (图片框1)
  platform::TransparentLabel moodClickArea;     // over the mood picture, takes its clicks
  platform::Menu moodMenu;                      // 表情
  platform::Menu weatherMenu;                   // 天气

 private:
  platform::Window* window_ = nullptr;
};

}  // namespace workspace
