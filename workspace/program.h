// A run of the program: its folder and its windows, each window's events bound to their handlers.
#pragma once
#include <string>

#include "accounts/login_window.h"
#include "workspace/main_window.h"

namespace diary {

struct Program {
  explicit Program(std::string programFolder);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The folder of the program file; rj.fdb and the program's other files lie there.
  const std::string programFolder;
  MainWindow mainWindow;
  LoginWindow loginWindow;
};

// Binds every event of MainWindow to its handler.
void BindMainWindowEvents(Program& program);

}  // namespace diary
