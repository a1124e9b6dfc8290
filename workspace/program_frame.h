// The frame of a run: start, the main window's first steps, and the two ways the user ends the program.
#pragma once
#include <string>

namespace diary {

struct Program;

// Runs the program in the given folder: loads the hidden main window, whose Created handler runs the
// login, runs the event loop until no window is left, then frees the globals. The exit status.
int StartProgram(const std::string& programFolder);
// MainWindow Created: hides the window, runs the login modally, then prepares the window for work.
void InitMainWindow(Program& program);
// 关闭 Clicked: asks, then ends the program and empties the draft.
void ConfirmExit(Program& program);
// The tray menu's exit: ends the program at once, keeping the draft.
void ExitWithoutAsking(Program& program);

}  // namespace diary
