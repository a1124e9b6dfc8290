#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

// The top-level widget of a loaded window: turns the system's close request into QueryClose and the
// program's show into Shown.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(Window& window) : window_(window) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The toolkit alone hides and deletes a window; a close request either destroys it or is refused.
    event->ignore();
    if (!window_.IsLoaded()) return;
    const bool allow = window_.QueryClose ? window_.QueryClose() : true;
    if (allow) DestroyWindow(window_);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Reaches the window only when the focused unit left the key alone.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && window_.IsLoaded() &&
        window_.design().closeOnEscape) {
      event->accept();
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (!event->spontaneous() && window_.IsLoaded() && window_.Shown) window_.Shown();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (window_.IsLoaded() && window_.Resized) window_.Resized();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (window_.IsLoaded() && window_.Moved) window_.Moved();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    // Maximising a window that already stands at the top left moves nothing, so no move event comes;
    // the Moved handlers still need to see the new state.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) &&
        window_.IsLoaded() && window_.Moved) {
      window_.Moved();
    }
  }

 private:
  Window& window_;
};

namespace {

std::vector<Window*>& LoadedWindows() {
  static std::vector<Window*> windows;
  return windows;
}
QEventLoop* message_loop = nullptr;

void Forget(Window* window) {
  auto& all = LoadedWindows();
  all.erase(std::remove(all.begin(), all.end(), window), all.end());
  if (all.empty() && message_loop) message_loop->quit();
}

QColor ToColor(Rgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void ApplyDesign(QWidget& widget, const WindowDesign& design, const std::string& title) {
  Qt::WindowFlags flags = Qt::Window;
  if (design.frameless) flags |= Qt::FramelessWindowHint;
  widget.setWindowFlags(flags);
  widget.setWindowTitle(QString::fromStdString(title));
  widget.resize(design.width, design.height);
  if (design.centred) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      widget.move(area.left() + (area.width() - design.width) / 2, area.top() + (area.height() - design.height) / 2);
    }
  }
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ToColor(design.backgroundColor));
  if (!design.backgroundPicture.empty()) {
    QPixmap picture(QString::fromStdString(design.backgroundPicture));
    if (!picture.isNull()) palette.setBrush(QPalette::Window, QBrush(picture));  // a pixmap brush tiles
  }
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
  if (!design.icon.empty()) widget.setWindowIcon(QIcon(QString::fromStdString(design.icon)));
}

}  // namespace

Window::Window(WindowDesign design)
    : design_(std::move(design)), visible_(design_.visible), title_(design_.title) {}

Window::~Window() {
  if (loaded_) Forget(this);
  loaded_ = false;
  delete widget_.data();
}

bool Window::Visible() const {
  if (loaded_ && widget_) return widget_->isVisible();
  return false;
}

void Window::SetVisible(bool visible) {
  visible_ = visible;
  if (loaded_ && widget_) widget_->setVisible(visible);
}

std::string Window::Title() const { return title_; }

void Window::SetTitle(const std::string& title) {
  title_ = title;
  if (widget_) widget_->setWindowTitle(QString::fromStdString(title));
}

bool LoadWindow(Window& window, bool modal) {
  if (window.loaded_) return false;
  // The toolkit decides when a run ends (RunMessageLoop); Qt must not quit on its own when the last
  // visible window goes, which would also end a modal window's loop.
  QApplication::setQuitOnLastWindowClosed(false);

  auto* widget = new FormWidget(window);
  ApplyDesign(*widget, window.design_, window.title_);
  if (modal) widget->setWindowModality(Qt::ApplicationModal);
  window.widget_ = widget;
  window.loaded_ = true;
  window.destroying_ = false;
  window.visible_ = window.design_.visible;
  LoadedWindows().push_back(&window);

  if (window.Build) window.Build();
  if (window.Created) window.Created();
  if (!window.loaded_) return true;  // its Created handler destroyed it
  if (window.visible_ && !widget->isVisible()) window.SetVisible(true);

  if (modal && window.loaded_) {
    QEventLoop loop;
    window.quit_modal_loop_ = [&loop] { loop.quit(); };
    loop.exec();
    window.quit_modal_loop_ = nullptr;
  }
  return true;
}

void DestroyWindow(Window& window) {
  if (!window.loaded_ || window.destroying_) return;
  window.destroying_ = true;
  if (window.Destroying) window.Destroying();
  window.destroying_ = false;
  window.loaded_ = false;
  if (window.widget_) {
    window.widget_->hide();
    // Deleted once control is back in an event loop: the handler that destroys the window may be
    // running inside one of the window's own widgets.
    window.widget_->deleteLater();
  }
  if (window.quit_modal_loop_) window.quit_modal_loop_();
  Forget(&window);
}

void UnloadWindow(Window& window) { DestroyWindow(window); }

int LoadedWindowCount() { return static_cast<int>(LoadedWindows().size()); }

void UnloadAllWindows() {
  // A copy: each close takes its window off the list (and a Destroying handler may close others).
  const std::vector<Window*> loaded = LoadedWindows();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) DestroyWindow(**it);
}

namespace {
// Waits for the top-level widget's next paint; once it has been painted (and its picture handed to the
// screen on the way back to the event loop) the action runs, and the watcher goes.
class PaintWatcher : public QObject {
 public:
  PaintWatcher(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        std::function<void()> then = std::move(then_);
        deleteLater();
        if (then) then();
      });
    }
    return false;
  }

 private:
  std::function<void()> then_;
  bool painted_ = false;
};
}  // namespace

void AfterNextPaint(Window& window, std::function<void()> then) {
  if (!window.IsLoaded() || !window.widget()) return;
  new PaintWatcher(window.widget(), std::move(then));
}

void ShowStartWindow(Window& window) { LoadWindow(window, false); }

void RunMessageLoop() {
  if (LoadedWindows().empty()) return;
  QEventLoop loop;
  message_loop = &loop;
  loop.exec();
  message_loop = nullptr;
}

void EndProgram() {
  // Windows destroyed last are still waiting for their deferred deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform
