// bench_store [--entries=N] [benchmark flags]: the database unit on a copy of the built-in template grown
// to N entries (default 1000), each with a 4 KB document and both pictures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/database.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"

namespace {

// Set by Prepare and read by every benchmark. It points into a per-process temporary folder that
// main removes at the end.
std::string g_path;
// Replaced by --entries=N in main before Prepare runs.
int g_entries = 1000;

platform::Bytes Picture(std::size_t size, int seed) {
  platform::Bytes b(size);
  // The seed shifts every byte, so each entry's pictures differ. For seed 1, byte 1 is 32.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed)) & 0xFF);
  return b;
}

// Whole paragraphs are appended while the text is under 4096 bytes, so the document ends a little
// over 4 KB, plus the closing tags.
std::string Document(int i) {
  std::string s = "<HTML><BODY>";
  while (s.size() < 4096) s += "<P>第" + std::to_string(i) + "篇日记，今天天气不错。</P>";
  return s + "</BODY></HTML>";
}

// Starts from the template's bytes and inserts g_entries rows through one connection. A failed
// write, open or insert returns false, and main then stops before any benchmark runs.
bool Prepare() {
  const auto dir = std::filesystem::temp_directory_path() / ("diary-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  g_path = (dir / "rj.fdb").string();
  if (!platform::WriteWholeFile(g_path, store::DatabaseTemplate()).ok()) return false;
  platform::DiaryConnection c;
  if (!c.Open(g_path, "admin", platform::DatabasePassword()).ok()) return false;
  for (int i = 0; i < g_entries; ++i) {
    // 编号 is not given, 背景颜色 is empty, and 日期 cycles through days 1 to 28.
    if (!c.Execute("insert into rj (标题, 日期, 背景颜色, 内容, 表情, 天气) values (?, ?, ?, ?, ?, ?)",
                   {"标题" + std::to_string(i), "2024-1-" + std::to_string(1 + i % 28), "", Document(i),
                    Picture(4789, i), Picture(3037, i)})
             .ok()) {
      return false;
    }
  }
  return true;
}

void BM_Open(benchmark::State& state) {
  // A new connection each iteration, so every iteration pays for a full open.
  for (auto _ : state) {
    platform::DiaryConnection c;
    benchmark::DoNotOptimize(c.Open(g_path, "admin", platform::DatabasePassword()).ok());
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// Opens the benchmark's connection; false (and the benchmark skipped) when it does not open.
bool OpenFor(benchmark::State& state, platform::DiaryConnection& c) {
  const platform::Status st = c.Open(g_path, "admin", platform::DatabasePassword());
  if (!st.ok()) state.SkipWithError(st.ToString().c_str());
  return st.ok();
}

// The entry list: every row, reading 编号, 标题 and 日期.
void BM_ListAll(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!OpenFor(state, c)) return;
  for (auto _ : state) {
    // select * fetches every column, documents and pictures included, although only three fields
    // are read below.
    platform::Result<platform::RecordSet> rs = c.Query("select * from rj");
    if (!rs.ok()) return state.SkipWithError(rs.status().ToString().c_str());
    for (rs->MoveToFirst(); !rs->AtEnd(); rs->MoveToNext()) {
      benchmark::DoNotOptimize(rs->Field("编号"));
      benchmark::DoNotOptimize(rs->Field("标题"));
      benchmark::DoNotOptimize(rs->Field("日期"));
    }
  }
}
BENCHMARK(BM_ListAll)->Unit(benchmark::kMillisecond);

// The entry list as the list window reads it: the three columns named, streamed row by row.
void BM_ListAllEach(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!OpenFor(state, c)) return;
  for (auto _ : state) {
    // The callback returns true for every row and touches only the row's data pointer.
    const platform::Status st = c.QueryEach("select 编号, 标题, 日期 from rj", {},
                                            [](const std::vector<platform::DbValue>& row) {
                                              benchmark::DoNotOptimize(row.data());
                                              return true;
                                            });
    if (!st.ok()) return state.SkipWithError(st.ToString().c_str());
  }
}
BENCHMARK(BM_ListAllEach)->Unit(benchmark::kMillisecond);

void BM_ContentLike(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!OpenFor(state, c)) return;
  for (auto _ : state) {
    // Among the inserted rows only entry 77's document contains 第77篇. 第177篇 does not contain it,
    // because 1 stands between 第 and 77.
    platform::Result<platform::RecordSet> rs = c.Query("select * from rj where 内容 like ?", {"%第77篇%"});
    if (!rs.ok()) return state.SkipWithError(rs.status().ToString().c_str());
  }
}
BENCHMARK(BM_ContentLike)->Unit(benchmark::kMillisecond);

void BM_OpenById(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!OpenFor(state, c)) return;
  for (auto _ : state) {
    // With the default 1000 entries this asks for 编号 1046.
    platform::Result<platform::RecordSet> rs = c.Query("select * from rj where 编号 = ?", {546 + g_entries / 2});
    if (!rs.ok()) return state.SkipWithError(rs.status().ToString().c_str());
    benchmark::DoNotOptimize(rs->Field("内容"));
  }
}
BENCHMARK(BM_OpenById)->Unit(benchmark::kMillisecond);

// Saving a changed entry: one UPDATE of its whole document and pictures.
void BM_UpdateEntry(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!OpenFor(state, c)) return;
  int n = 0;
  for (auto _ : state) {
    platform::Result<platform::ExecuteSummary> done = c.Execute(
        "update rj set 内容 = ?, 表情 = ? where 编号 = ?", {Document(++n), Picture(4789, n), 546 + n % g_entries});
    if (!done.ok()) return state.SkipWithError(done.status().ToString().c_str());
  }
}
BENCHMARK(BM_UpdateEntry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Only this flag is read here, and a value that is not a number gives 0 entries.
    if (std::strncmp(argv[i], "--entries=", 10) == 0) g_entries = std::atoi(argv[i] + 10);
  }
  // The database is built before benchmark::Initialize, so every benchmark runs on the same
  // prepared file.
  if (!Prepare()) {
    std::fprintf(stderr, "bench_store: cannot prepare the database\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Removes the whole per-process folder, which is the parent of g_path.
  std::filesystem::remove_all(std::filesystem::path(g_path).parent_path());
  return 0;
}
