// bare-window [WIDTH HEIGHT] [TITLE]: the anchor for the program's start-up figure. A Qt widgets
// application that shows one empty top-level window of the given size (the login window's by default)
// and nothing else. With DIARY_TRACE naming a file it writes the moment "bare-window-shown" once the
// window has been painted the first time, the way the program writes "login-window-shown" for its
// login window (a paint event, then the next turn of the event loop), so scripts/figures.sh measures
// both from the same "launch" moment (trace-launch) with the same clock.
#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "platform/trace.h"

namespace {

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [] { platform::TraceMoment("bare-window-shown"); });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  const int width = args.size() > 2 ? args[1].toInt() : 300;
  const int height = args.size() > 2 ? args[2].toInt() : 200;
  QWidget window;
  window.setWindowTitle(args.size() > 3 ? args[3] : QStringLiteral("bare-window"));
  window.resize(width, height);
  new FirstPaint(&window);
  window.show();
  return QApplication::exec();
}
