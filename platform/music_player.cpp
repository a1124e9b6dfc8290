#include "platform/music_player.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>
#include <cstdlib>

namespace platform {

struct MusicPlayer::Impl {
  // Made at the first file played: a run without music never starts the media framework.
  std::unique_ptr<QAudioOutput> output;
  std::unique_ptr<QMediaPlayer> player;
  std::string path;
  int count = 0;

  void Make() {
    if (player) return;
    // Qt 6.4's FFmpeg media backend fails without a sound device; GStreamer plays into a null sink.
    if (!std::getenv("QT_MEDIA_BACKEND")) setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
    output = std::make_unique<QAudioOutput>();
    player = std::make_unique<QMediaPlayer>();
    player->setAudioOutput(output.get());
    // A file that does not decode ends the music without a word.
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(), [this] {
      path.clear();
      count = 0;
      player->stop();
    });
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                       if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
                         path.clear();
                         count = 0;
                       }
                     });
  }
};

MusicPlayer::MusicPlayer() : impl_(std::make_unique<Impl>()) {}

MusicPlayer::~MusicPlayer() {
  if (impl_->player) impl_->player->stop();
}

void MusicPlayer::PlayMp3(const std::string& path, std::optional<int> count) {
  Stop();
  if (path.empty()) return;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return;
  file.close();
  impl_->Make();
  impl_->path = path;
  impl_->count = count && *count > 0 ? *count : 1;
  impl_->player->setLoops(impl_->count);
  impl_->player->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  impl_->player->play();
}

void MusicPlayer::Stop() {
  impl_->path.clear();
  impl_->count = 0;
  if (!impl_->player) return;
  impl_->player->stop();
  impl_->player->setSource(QUrl());
}

std::string MusicPlayer::PlayingPath() const { return impl_->path; }
int MusicPlayer::PlayCount() const { return impl_->count; }

bool MusicPlayer::IsPlaying() const {
  return impl_->player && !impl_->path.empty() && impl_->player->playbackState() == QMediaPlayer::PlayingState;
}

}  // namespace platform
