// Test-only fault injection for the atomic file replacement of files.cpp. Product code never calls it.
// While a fault is armed, every WriteWholeFile and CopyFileTo stops once `afterBytes` bytes of its
// temporary file have been written (or, when the new content is shorter, after all of it, just before
// the sync and the rename) and then either fails the way a write error does, or ends the process at
// once the way a crash or a power cut does.
#pragma once
#include <cstdint>

namespace platform::testing {

enum class FaultAction { kFailWrite, kExitProcess };

void ArmWriteFault(std::int64_t afterBytes, FaultAction action = FaultAction::kFailWrite);
void DisarmWriteFault();

}  // namespace platform::testing
