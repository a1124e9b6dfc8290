// Background music: a silent MP3 made here plays the given number of times, an
// empty path stops the music, a file that is missing or no MP3 plays nothing, and a new call replaces
// what plays.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <string>

#include "platform/files.h"
#include "platform/music_player.h"
#include "support/silent_mp3.h"
#include "support/temp_folder.h"

namespace {

using testsupport::SilentMp3;

constexpr int kFrames = 12;  // about 0.31 s
constexpr double kSeconds = kFrames * 1152 / 44100.0;

// Runs the event loop until the player stops or the time is up; the seconds it played.
double WaitUntilStopped(platform::MusicPlayer& player, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (player.IsPlaying() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return clock.elapsed() / 1000.0;
}

// Runs the event loop until the player plays, or the time is up.
bool WaitUntilPlaying(platform::MusicPlayer& player, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!player.IsPlaying() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return player.IsPlaying();
}

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    song = folder.file("歌.mp3");
    ASSERT_TRUE(platform::WriteWholeFile(song, SilentMp3(kFrames)).ok());
  }
  testsupport::TempFolder folder;
  std::string song;
  platform::MusicPlayer player;
};

TEST_F(MusicPlayerTest, PlaysTheFileTheGivenNumberOfTimesThenStops) {
  player.PlayMp3(song, 3);
  EXPECT_EQ(player.PlayingPath(), song);
  EXPECT_EQ(player.PlayCount(), 3);
  ASSERT_TRUE(WaitUntilPlaying(player, 5000));
  const double played = WaitUntilStopped(player, 20000);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.PlayingPath(), "");
  // Three times through, not once.
  EXPECT_GE(played, 2.5 * kSeconds);
}

TEST_F(MusicPlayerTest, NoCountPlaysOnce) {
  player.PlayMp3(song);
  EXPECT_EQ(player.PlayCount(), 1);
  ASSERT_TRUE(WaitUntilPlaying(player, 5000));
  WaitUntilStopped(player, 20000);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MusicPlayerTest, AnEmptyPathStopsTheMusic) {
  player.PlayMp3(song, 100);
  ASSERT_TRUE(WaitUntilPlaying(player, 5000));
  player.PlayMp3("");
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.PlayingPath(), "");
}

TEST_F(MusicPlayerTest, AFileThatIsMissingEmptyOrNoMp3PlaysNothingAndStopsWhatPlayed) {
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("empty.mp3"), {}).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("text.mp3"), platform::Bytes(3000, 'x')).ok());
  for (const char* name : {"missing.mp3", "empty.mp3", "text.mp3"}) {
    SCOPED_TRACE(name);
    player.PlayMp3(song, 100);
    ASSERT_TRUE(WaitUntilPlaying(player, 5000));
    player.PlayMp3(folder.file(name), 2);
    // Whatever the file, the music that played is gone and nothing plays for long.
    WaitUntilStopped(player, 5000);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.PlayingPath(), "");
  }
}

TEST_F(MusicPlayerTest, ANewCallReplacesWhatPlays) {
  const std::string other = folder.file("other.mp3");
  ASSERT_TRUE(platform::WriteWholeFile(other, SilentMp3(kFrames)).ok());
  player.PlayMp3(song, 100);
  ASSERT_TRUE(WaitUntilPlaying(player, 5000));
  player.PlayMp3(other, 100);
  EXPECT_EQ(player.PlayingPath(), other);
  EXPECT_EQ(player.PlayCount(), 100);
  EXPECT_TRUE(WaitUntilPlaying(player, 5000));
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
}

// Clicking from entry to entry starts, replaces and stops the music in quick turns. Each start races
// the new file's decoding threads against the user-interface thread; a player that took a lock of the
// stream there hung the program now and then (about one start in a hundred on a busy machine).
TEST_F(MusicPlayerTest, StartsAndStopsInQuickTurnsWithoutHanging) {
  const std::string other = folder.file("other.mp3");
  ASSERT_TRUE(platform::WriteWholeFile(other, SilentMp3(kFrames)).ok());
  for (int i = 0; i < 300; ++i) {
    player.PlayMp3(i % 3 == 2 ? "" : i % 2 ? other : song, 100);
    for (int spin = 0; spin < i % 4; ++spin) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  player.PlayMp3(song, 2);
  EXPECT_TRUE(WaitUntilPlaying(player, 5000));
  WaitUntilStopped(player, 20000);
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
