/*
 * Draws a picture behind a Qt widget without subclassing it. An event filter sees each of the
 * widget's paint events, paints the picture, and returns false so the event still reaches the
 * widget. Impl keeps the given bytes, the decoded pixmap, a cached stretched copy and the mode.
 * Attach moves the filter from one widget to another, and each setter asks the widget to repaint
 * so that changes show at once.
 */
#include "frame/window_background.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace frame {

// Paints the picture in the window's paint event, before the window's own painting and after Qt has
// filled the background colour, so every unit stands above it.
struct WindowBackground::Impl : public QObject {
  QPointer<QWidget> window;
  platform::Bytes bytes;
  QPixmap picture;
  QPixmap stretched;  // the picture at the size it was last stretched to
  PictureMode mode = PictureMode::Stretch;

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A null pixmap, from no bytes or from bytes that do not decode, paints nothing and leaves the
    // background colour.
    if (event->type() == QEvent::Paint && watched == window.data() && !picture.isNull()) Paint();
    return false;
  }

  void Paint() {
    QWidget* w = window.data();
    QPainter p(w);
    const QRect area = w->rect();
    switch (mode) {
      case PictureMode::TopLeft:
        p.drawPixmap(0, 0, picture);
        break;
      case PictureMode::Tile:
        p.drawTiledPixmap(area, picture);
        break;
      case PictureMode::Centre:
        // Centre example: an 800×600 window and a 1000×400 picture give x = −100 and y = 100, so a
        // picture wider than the window is cut equally on both sides.
        p.drawPixmap((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2, picture);
        break;
      case PictureMode::Stretch:
        // The scaled copy is rebuilt only when the window's size differs from the last one.
        // SetPicture clears it, so a new picture is scaled afresh.
        if (stretched.size() != area.size()) {
          stretched = picture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        p.drawPixmap(0, 0, stretched);
        break;
    }
  }

  void Repaint() {
    if (window) window->update();
  }
};

WindowBackground::WindowBackground() : impl_(std::make_unique<Impl>()) {}

WindowBackground::~WindowBackground() {
  if (impl_->window) impl_->window->removeEventFilter(impl_.get());
}

void WindowBackground::Attach(QWidget* window) {
  if (impl_->window) impl_->window->removeEventFilter(impl_.get());
  impl_->window = window;
  if (window) window->installEventFilter(impl_.get());
  impl_->Repaint();
}

void WindowBackground::SetPicture(const platform::Bytes& picture) {
  // The bytes are kept as given even when they do not decode, so Picture() still returns them
  // while HasDrawablePicture() reports false.
  impl_->bytes = picture;
  impl_->picture = QPixmap();
  impl_->stretched = QPixmap();
  if (!picture.empty()) impl_->picture.loadFromData(picture.data(), static_cast<uint>(picture.size()));
  impl_->Repaint();
}

const platform::Bytes& WindowBackground::Picture() const { return impl_->bytes; }

bool WindowBackground::HasDrawablePicture() const { return !impl_->picture.isNull(); }

void WindowBackground::SetMode(PictureMode mode) {
  impl_->mode = mode;
  impl_->Repaint();
}

PictureMode WindowBackground::Mode() const { return impl_->mode; }

}  // namespace frame
