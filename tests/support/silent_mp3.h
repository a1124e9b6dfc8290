// A silent MP3 for tests of the background music: MPEG-1 Layer III frames at 44.1 kHz, 128 kbit/s, mono,
// 417 bytes each (a header, then side information and main data all zero, which decode as silence),
// 1152 samples = 26.1 ms each.
#pragma once
#include <cstdint>

#include "platform/bytes.h"

namespace testsupport {

inline platform::Bytes SilentMp3(int frames = 40) {
  platform::Bytes out;
  for (int i = 0; i < frames; ++i) {
    const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0xC4};
    out.insert(out.end(), header, header + 4);
    out.insert(out.end(), 417 - 4, 0);
  }
  return out;
}

}  // namespace testsupport
