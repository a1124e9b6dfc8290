// The store's part at the start and the end of a run. InitLoginWindow, run when the login window is
// created, makes sure rj.fdb exists (a new file never inherits the journal of a former one), copies it
// to the login backup, puts the Jet signature back over the mask, opens the login window's connection
// and reads the first user into the login and main windows.
// ShutdownStore, run when the main window is destroyed, closes the main window's connection and masks
// the file again. Results of the file operations are not tested: each failure ends in a state the next
// step copes with (no file: nothing opens, and every login is refused).
#pragma once
#include <string>

#include "platform/database.h"
#include "platform/units.h"

namespace diary {

// Writes the first user's name into 用户名框 and its stored digest into 真实密码框 and the main window's
// 编辑框4, and "<name>日记本" into the main window's 透明标签8. When the connection does not open the
// units keep what they hold.
void InitLoginWindow(const std::string& programFolder, platform::DiaryConnection& 外部数据库1,
                     platform::EditBox& 用户名框, platform::EditBox& 真实密码框, platform::EditBox& 编辑框4,
                     platform::Label& 透明标签8);

// Closes the main window's connection, empties its entry record set, masks rj.fdb and deletes rj.数据.
void ShutdownStore(const std::string& programFolder, platform::DiaryConnection& 外部数据库1);

}  // namespace diary
