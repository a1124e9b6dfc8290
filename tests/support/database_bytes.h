// Helpers for tests that compare database files byte for byte.
#pragma once
#include <algorithm>

#include "jet/header_page.h"
#include "platform/bytes.h"

namespace storetest {

// A database file's bytes without the engine's commit counter, which every write under the file's lock
// moves on (the header writes at the start and the end of a run included).
inline platform::Bytes WithoutCounter(platform::Bytes file) {
  if (file.size() >= jet::kCommitCounterOffset + 4) std::fill_n(file.begin() + jet::kCommitCounterOffset, 4, 0);
  return file;
}

}  // namespace storetest
