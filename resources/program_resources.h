// The program's own pictures, compiled in as Qt resources.
#pragma once
#include <string>

#include "platform/bytes.h"

namespace resources {

// Makes the compiled-in resources available (the linker keeps them only when this is called).
void LoadProgramResources();
// The program's 48 x 48 icon, for its windows and the notification area.
std::string ProgramIconPath();
// The login window's background picture, a 521 x 331 JPEG.
std::string LoginBackgroundPath();
// The bytes of a compiled-in resource (":/..."); empty when there is none.
platform::Bytes ResourceBytes(const std::string& path);

}  // namespace resources
