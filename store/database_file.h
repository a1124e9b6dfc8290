// The diary database file rj.fdb in the program folder: a Jet 4 database. While the program runs its
// first 16 bytes are the standard Jet signature, so the engine opens it; while the program is not running
// they hold the program's own mask, so that the file does not open as a database elsewhere. A start reads
// a file with either header as a diary (store/diary_file_check.h) before it writes the signature back.
#pragma once
#include <string>

#include "platform/bytes.h"

namespace store {

// 00 01 00 00 "Standard Jet": how every Jet database file begins.
const platform::Bytes& JetSignature();
// The 16 bytes written over the signature when the program ends.
const platform::Bytes& DatabaseHeaderMask();
// A complete empty diary database (schema, seed user and help entry, database password), beginning with
// JetSignature; written as rj.fdb when that file is missing. Made by the engine at build time
// (store/gen_diary_template.cpp) and embedded in the program.
const platform::Bytes& DatabaseTemplate();

std::string DiaryDatabasePath(const std::string& programFolder);  // rj.fdb
// The engine's rollback journal of rj.fdb, present only while a commit is under way or after one was cut
// short; the engine plays it back over rj.fdb when it next opens the file.
std::string DiaryJournalPath(const std::string& programFolder);   // rj.fdb-journal
std::string LoginBackupPath(const std::string& programFolder);    // 自动备份.数据
std::string LegacyDataFilePath(const std::string& programFolder); // rj.数据

}  // namespace store
