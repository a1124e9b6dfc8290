// diary-gen OUT N: writes a diary database of N entries (password "password") for benchmarks.
#include <cstdio>
#include <cstdlib>

#include "diary_data.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: diary-gen OUT N\n");
    return 2;
  }
  std::remove(argv[1]);
  jet::Status st = diarybench::WriteDiary(argv[1], std::atoi(argv[2]), "password");
  if (!st.ok()) {
    std::fprintf(stderr, "diary-gen: %s\n", st.ToString().c_str());
    return 1;
  }
  return 0;
}
