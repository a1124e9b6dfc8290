// main() for every test program: a Qt application on the offscreen platform, so widget tests run
// without a display, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  // No test reaches the internet: the advert pane loads no page unless a test points it at a server of
  // its own on this machine.
  setenv("DIARY_SECOND_SITE_HOST", "", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
