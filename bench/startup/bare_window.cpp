// bare-window [WIDTH HEIGHT] [TITLE]: the anchor for the program's start-up figure. A Qt widgets
// application that shows one empty top-level window of the given size (the login window's by default)
// and nothing else; scripts/figures.sh times it from launch until the window is visible, the same way
// it times the program until its login window is visible.
#include <QApplication>
#include <QString>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  const int width = args.size() > 2 ? args[1].toInt() : 300;
  const int height = args.size() > 2 ? args[2].toInt() : 200;
  QWidget window;
  window.setWindowTitle(args.size() > 3 ? args[3] : QStringLiteral("bare-window"));
  window.resize(width, height);
  window.show();
  return QApplication::exec();
}
