// trace-launch PROGRAM [ARGS...]: writes the moment "launch" to the trace file named by DIARY_TRACE
// (platform/trace.h: its CLOCK_MONOTONIC column is what counts), then replaces itself with PROGRAM (same
// process id). scripts/figures.sh starts the program and the bare Qt window through it, so each start-up
// figure runs from just before exec, dynamic loading included, to the moment the window itself traces,
// on one clock.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/trace.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: trace-launch PROGRAM [ARGS...]\n");
    return 2;
  }
  platform::TraceMoment("launch");
  ::execvp(argv[1], argv + 1);
  std::fprintf(stderr, "trace-launch: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
