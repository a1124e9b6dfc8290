// Background music: plays one MP3 file at a time, a given number of times, through GStreamer; with no
// sound card GStreamer plays into a null sink, so the timing stays real.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace platform {

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Plays the MP3 file `count` times in a row (no count: once; 0 or less: once) in place of whatever
  // plays now, from its start, and returns at once. An empty path only stops the music. A file that is
  // missing, cannot be read or does not decode plays nothing, silently (the music that played before is
  // stopped all the same).
  void PlayMp3(const std::string& path, std::optional<int> count = std::nullopt);
  void Stop();

  // The file being played ("" when nothing plays) and how many times it is played in all.
  std::string PlayingPath() const;
  int PlayCount() const;
  bool IsPlaying() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
