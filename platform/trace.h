// An opt-in trace of named moments of a run, for measuring the program from the inside. Where the
// environment variable DIARY_TRACE names a file, each TraceMoment appends one line to it:
//   name<TAB>milliseconds since the process started<TAB>the system's monotonic clock in milliseconds
// (both with three decimals; the second is CLOCK_MONOTONIC, so a script can set the moments against its
// own readings of that clock). Without the variable nothing is written and a moment costs a getenv.
// Safe from any thread.
#pragma once
#include <string>

namespace platform {

void TraceMoment(const std::string& name);

}  // namespace platform
