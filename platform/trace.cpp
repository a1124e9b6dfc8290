#include "platform/trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

double Milliseconds(clockid_t clock) {
  timespec now {};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process's start on the boot clock, from /proc/self/stat (field 22, in clock ticks since boot);
// a negative value when it cannot be read.
double ProcessStartMilliseconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name (field 2) is in parentheses and may hold blanks: count fields after its ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22 && (fields >> field); ++n) {
    if (n == 22) {
      const long ticks = ::sysconf(_SC_CLK_TCK);
      if (ticks <= 0) return -1;
      return std::strtod(field.c_str(), nullptr) * 1000.0 / static_cast<double>(ticks);
    }
  }
  return -1;
}

}  // namespace

void TraceMoment(const std::string& name) {
  const char* path = std::getenv("DIARY_TRACE");
  if (!path || !*path) return;
  const double monotonic = Milliseconds(CLOCK_MONOTONIC);
  const double sinceBoot = Milliseconds(CLOCK_BOOTTIME);
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  static const double started = ProcessStartMilliseconds();
  const double sinceStart = started < 0 ? -1 : sinceBoot - started;
  if (std::FILE* trace = std::fopen(path, "a")) {
    std::fprintf(trace, "%s\t%.3f\t%.3f\n", name.c_str(), sinceStart, monotonic);
    std::fclose(trace);
  }
}

}  // namespace platform
