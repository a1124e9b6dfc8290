// Program entry: a Qt application, then the run of the diary in the folder of the program file.
#include <QApplication>

#include "platform/files.h"
#include "workspace/program_frame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return diary::StartProgram(platform::GetProgramFolder());
}
