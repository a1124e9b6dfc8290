// Built-in secrets of the program. Each is a build setting (CMake cache variable) whose default is the
// value the diary has always used; the database and legacy-file passwords can also be overridden at run
// time through an environment variable. None of them is ever logged or shown.
#pragma once
#include <string>

namespace platform {

// Password of the Jet database file rj.fdb. Run-time override: DIARY_DB_PASSWORD.
std::string DatabasePassword();
// Password of the legacy data file rj.数据. Run-time override: DIARY_LEGACY_PASSWORD.
std::string LegacyFilePassword();
// The seed user's initial password (one digit), named by the login window's hint.
std::string InitialUserPassword();

}  // namespace platform
