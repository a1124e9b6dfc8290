// INI items with Windows private-profile semantics (Skin.ini): section and key names compared without
// regard to case; other lines, comments and their order kept byte for byte; the file and the section
// created when missing; CR LF line ends; GB18030 bytes; no byte-order mark.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The value of key in section, or defaultValue when the file, the section or the key is missing.
std::string ReadIniItem(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& defaultValue = "");
// Sets key in section to value; false when the file could not be read or written, or when the item
// would not read back as written (a line break anywhere, "]" in the section name, "=" in the key, an
// empty name); the file is then unchanged. The format and every rule are described in ini.cpp.
bool WriteIniItem(const std::string& path, const std::string& section, const std::string& key,
                  const std::string& value);

struct IniItem {
  std::string key;
  std::string value;
};
// Sets each key in section to its value, in order, as WriteIniItem would one after the other, and
// writes the file once. False when the file could not be read or written or when any item is refused;
// the file is then unchanged (a missing file stays missing).
bool WriteIniItems(const std::string& path, const std::string& section, const std::vector<IniItem>& items);

}  // namespace platform
