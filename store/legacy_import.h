// Import of the legacy data file rj.数据 into a freshly created rj.fdb.
#pragma once
#include <string>

namespace store {

// Replaces the just-written rj.fdb by the payload of rj.数据 when that file is present and sound;
// otherwise changes nothing. Silent: reports nothing to its caller.
void ImportLegacyDataFile(const std::string& programFolder);

}  // namespace store
