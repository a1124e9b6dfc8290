#include "platform/music_player.h"

#include <QFile>
#include <QObject>
#include <QUrl>
#include <gst/gst.h>

namespace platform {

// A GStreamer playbin, audio only. Its streaming threads only ever run GStreamer's own code: the end of
// the file and errors come back through the bus, and the user-interface thread reads the bus when told
// (a bus handler queues a call to it), so no lock of ours is held by two threads at once. (Qt
// Multimedia's GStreamer player, which this replaces, deadlocked now and then while a file was set:
// its handler for a new decoder output ran on a streaming thread while the user-interface thread held
// the stream in a seek.)
struct MusicPlayer::Impl {
  GstElement* playbin = nullptr;
  bool unavailable = false;  // GStreamer or its playbin is missing: music plays nothing
  // Receives the queued calls; deleted with the player, which drops the calls not yet made.
  QObject bell;
  std::string path;
  int count = 0;
  int timesLeft = 0;  // passes still to play after the current one

  ~Impl() {
    if (!playbin) return;
    gst_element_set_state(playbin, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(playbin);
  }

  // Made at the first file played: a run without music never starts GStreamer.
  bool Make() {
    if (playbin) return true;
    if (unavailable) return false;
    if (!gst_init_check(nullptr, nullptr, nullptr) ||
        !(playbin = gst_element_factory_make("playbin", "diary-music"))) {
      unavailable = true;
      return false;
    }
    gst_object_ref_sink(playbin);
    // Audio only: an MP3 with a cover picture opens no video window. (playbin's "flags": 0x2 is audio.)
    g_object_set(playbin, "flags", 0x2, nullptr);
    // With no sound device the automatic audio sink falls back to a sink that plays into nothing in
    // real time, so the music's timing stays as it would be.
    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, &Impl::OnBusMessage, this, nullptr);
    gst_object_unref(bus);
    return true;
  }

  // On a streaming thread: the end of a pass or an error is left on the bus for the user-interface
  // thread, which is asked to read it.
  static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    if (GST_MESSAGE_TYPE(message) & (GST_MESSAGE_EOS | GST_MESSAGE_ERROR)) {
      auto* self = static_cast<Impl*>(data);
      QMetaObject::invokeMethod(&self->bell, [self] { self->ReadBus(); }, Qt::QueuedConnection);
    }
    return GST_BUS_PASS;
  }

  void ReadBus() {
    if (!playbin) return;
    GstBus* bus = gst_element_get_bus(playbin);
    while (GstMessage* message =
               gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
      const bool again = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && !path.empty() && timesLeft > 0;
      gst_message_unref(message);
      if (again) {
        --timesLeft;
        gst_element_seek_simple(playbin, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
      } else {
        // The last pass ended, or the file does not decode: the music ends without a word.
        End();
      }
    }
    gst_object_unref(bus);
  }

  // Stops the pipeline; going to the null state also empties the bus of the old file's messages.
  void End() {
    path.clear();
    count = 0;
    timesLeft = 0;
    if (playbin) gst_element_set_state(playbin, GST_STATE_NULL);
  }
};

MusicPlayer::MusicPlayer() : impl_(std::make_unique<Impl>()) {}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::PlayMp3(const std::string& path, std::optional<int> count) {
  Stop();
  if (path.empty()) return;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return;
  file.close();
  if (!impl_->Make()) return;
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
  g_object_set(impl_->playbin, "uri", uri.constData(), nullptr);
  if (gst_element_set_state(impl_->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    impl_->End();
    return;
  }
  impl_->path = path;
  impl_->count = count && *count > 0 ? *count : 1;
  impl_->timesLeft = impl_->count - 1;
}

void MusicPlayer::Stop() { impl_->End(); }

std::string MusicPlayer::PlayingPath() const { return impl_->path; }
int MusicPlayer::PlayCount() const { return impl_->count; }
bool MusicPlayer::IsPlaying() const { return !impl_->path.empty(); }

}  // namespace platform
