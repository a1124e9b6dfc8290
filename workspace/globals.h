// The program globals: zero or empty when the process starts, emptied again at its end by FreeGlobals.
// They are inline variables, so any module may read and write them without linking this one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/database.h"

class QWidget;

namespace diary {

// The main window's current query result; 0 until the first query.
inline platform::RecordSetHandle entryRecordSet = 0;
// The login query's result, read once when the login window starts.
inline platform::RecordSetHandle loginRecordSet = 0;
// The user settings window's query result.
inline platform::RecordSetHandle userSettingsRecordSet = 0;
// The advert pane's inner window: 1 once the program handles its events, the window, and the handling
// that it had before.
inline std::int32_t adBrowserSubclassed = 0;
inline QWidget* adBrowserInnerWindow = nullptr;
inline std::intptr_t adBrowserOldWindowProc = 0;
// The names of the printers, as the print window lists them.
inline std::vector<std::string> printerNames;
// The PasswordDigest of the login password box's latest content; "" until the box first changes.
inline std::string typedPasswordDigest;

// Empties the global arrays (start of a run).
void InitGlobalArrays();
// Frees what the globals hold and sets every one back to zero or empty (end of a run).
void FreeGlobals();

}  // namespace diary
