// Reads every column of every row of every user table of one database file (default: the largest Jet 4
// fixture), opening the file each time as a program would.
//   bench_jet_read [FILE] [--benchmark_... flags]
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "jet/cursor.h"
#include "jet/database.h"

namespace {

std::string g_file = DIARY_DEFAULT_BENCH_FILE;

void BM_JetReadAll(benchmark::State& state) {
  std::size_t fields = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    jet::Status st = jet::Database::Open(g_file, "password", &db);
    if (!st.ok()) {
      state.SkipWithError(st.ToString().c_str());
      return;
    }
    for (const std::string& name : db->TableNames()) {
      std::unique_ptr<jet::Cursor> c;
      if (!db->OpenTable(name, &c).ok()) continue;
      for (st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
        for (std::size_t i = 0; i < c->columns().size(); ++i) {
          jet::Value v;
          if (!c->Get(i, &v).ok()) state.SkipWithError("a field did not read");
          benchmark::DoNotOptimize(v);
          ++fields;
        }
      }
    }
  }
  state.counters["fields"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JetReadAll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) == 0) {
      args.push_back(argv[i]);
    } else {
      g_file = argv[i];
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
