// Program entry. Until the program frame exists this opens a placeholder window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("岚笺日记本"));
  window.setWindowTitle(QStringLiteral("岚笺日记本 v2012 0225原版"));
  window.resize(1001, 688);
  window.show();
  return app.exec();
}
