// Program entry: a Qt application, then one run of the diary in the folder of the program file.
#include <QApplication>

#include "app/diary_program.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  // Qt WebEngine (the editor and the browser pane) needs OpenGL contexts shared between windows; this
  // must be set before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  app::PrepareApplication();
  app::DiaryProgram program(platform::GetProgramFolder());
  return program.Run();
}
