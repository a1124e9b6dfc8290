// How the diary's everyday operations grow with the diary: the same operations on a small and a large
// generated diary, through the program's database connection and with the SQL texts of the diary's
// store (store/diary_store.cpp), so the two figures of each operation can be set side by side.
//
//   OpenEntry/N    select * from rj where 编号 = ?, every column read (opening an entry)
//   ChangeEntry/N  update rj set 标题, 日期, 背景颜色, 内容 where 编号 = ? (saving it; durable)
//   DeleteEntry/N  delete from rj where 编号 = ? of an entry inserted just before (the insert is not timed)
//   TitleCheck/N   select 标题 from rj until a title equals the saved one (none does: every row is read),
//                  the check of every save
//   ListFill/N     select 编号, 标题, 日期 from rj, every row copied as the entry list copies it
//
//   bench_scale [--data DIR] [--sizes N,M,...] [--text-bytes MIN-MAX] [benchmark flags]
//
// The diaries (default 2,000 and 175,000 entries, documents of 500-1,500 bytes, two small pictures of
// 3,037 and 1,783 bytes) are generated once into DIR (default $TMPDIR/diary-scale) as diary-N.mdb and
// reused by later runs; the write benchmarks change a copy made at the start of each run (removed at
// its end). A 175,000-entry diary takes 1.46 GB, and its copy as much again: check the free space
// first, and delete DIR when done. The keys
// looked up are spread over the whole table. The ratio of the large figure to the small one is printed
// at the end of the run, for each operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diary_data.h"
#include "diary_files.h"
#include "platform/database.h"
#include "platform/settings.h"

namespace {

namespace fs = std::filesystem;

struct Config {
  std::string data;
  std::vector<int> sizes{2000, 175000};
  diary_bench::TextSize text{500, 1500};
} g;

std::string DiaryPath(int entries) { return (fs::path(g.data) / ("diary-" + std::to_string(entries) + ".mdb")).string(); }

// Generates the diary of that size unless it is there already (from an earlier run).
bool EnsureDiary(int entries) {
  const std::string path = DiaryPath(entries);
  const std::string done = path + ".done";  // written after the generator finished
  if (fs::exists(path) && fs::exists(done)) return true;
  diary_bench::Pictures pictures;
  std::string error;
  if (!diary_bench::LoadPictures(DIARY_GEN_PICTURES, &pictures, &error)) {
    std::fprintf(stderr, "bench_scale: %s\n", error.c_str());
    return false;
  }
  // Two small pictures for every entry, so that the large diary stays well under the format's 2 GB:
  // the program's smallest mood picture (4,789 bytes) alone would take 175,000 entries past 2 GB.
  diary_bench::Pictures small;
  for (std::size_t i = 0; i < pictures.weather_names.size(); ++i) {
    if (pictures.weather_names[i] == "weather_cloudy.gif") small.moods.push_back(pictures.weathers[i]);
    if (pictures.weather_names[i] == "weather_sunny.gif") small.weathers.push_back(pictures.weathers[i]);
  }
  if (small.moods.empty() || small.weathers.empty()) {
    std::fprintf(stderr, "bench_scale: weather_cloudy.gif or weather_sunny.gif is missing\n");
    return false;
  }
  diary_bench::GenOptions options;
  options.entries = entries;
  options.password = platform::DatabasePassword();
  options.text = g.text;
  std::fprintf(stderr, "bench_scale: generating %d entries into %s ...\n", entries, path.c_str());
  if (!diary_bench::WriteJetDiary(path, options, small, &error)) {
    std::fprintf(stderr, "bench_scale: %s\n", error.c_str());
    return false;
  }
  std::FILE* f = std::fopen(done.c_str(), "w");
  if (f) std::fclose(f);
  std::fprintf(stderr, "bench_scale: %s: %.1f MB\n", path.c_str(), static_cast<double>(fs::file_size(path)) / 1e6);
  return true;
}

// The copy of a diary the write benchmarks change, made from the generated file once per run, so that
// every run (and the read benchmarks) meets the diary as it was generated. Removed at the end.
std::vector<std::string> g_copies;
std::string WorkCopy(int entries) {
  const std::string copy = (fs::path(g.data) / ("work-" + std::to_string(entries) + ".mdb")).string();
  if (std::find(g_copies.begin(), g_copies.end(), copy) == g_copies.end()) {
    fs::copy_file(DiaryPath(entries), copy, fs::copy_options::overwrite_existing);
    g_copies.push_back(copy);
  }
  return copy;
}

// Opens the generated diary of the benchmark's size, or the copy the write benchmarks change.
bool Open(benchmark::State& state, platform::DiaryConnection& c, bool writes = false) {
  const int entries = static_cast<int>(state.range(0));
  const platform::Status st =
      c.Open(writes ? WorkCopy(entries) : DiaryPath(entries), "admin", platform::DatabasePassword());
  if (!st.ok()) state.SkipWithError(st.ToString().c_str());
  return st.ok();
}

// Keys spread over the table: the k-th of 97 steps through it (ids run from 1 to N).
int SpreadKey(int entries, int k) { return 1 + static_cast<int>((static_cast<long long>(k % 97) * 7919 + 13) % entries); }

void OpenEntry(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!Open(state, c)) return;
  const int entries = static_cast<int>(state.range(0));
  int k = 0;
  for (auto _ : state) {
    platform::Result<platform::RecordSet> rs = c.Query("select * from rj where 编号 = ?", {SpreadKey(entries, k++)});
    if (!rs.ok()) return state.SkipWithError(rs.status().ToString().c_str());
    if (rs->AtEnd()) return state.SkipWithError("no such entry");
    benchmark::DoNotOptimize(platform::ToText(rs->Field("内容")));
    benchmark::DoNotOptimize(rs->Field("表情"));
  }
}

void ChangeEntry(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!Open(state, c, true)) return;
  const int entries = static_cast<int>(state.range(0));
  int k = 0;
  for (auto _ : state) {
    const int id = SpreadKey(entries, k++);
    const diary_bench::Entry e = diary_bench::MakeEntry(99, id, g.text);
    platform::Result<platform::ExecuteSummary> done = c.Execute(
        "update rj set 标题 = ?, 日期 = ?, 背景颜色 = ?, 内容 = ? where 编号 = ?", {e.title, e.date, e.music, e.content, id});
    if (!done.ok()) return state.SkipWithError(done.status().ToString().c_str());
    if (done->rowsAffected != 1) return state.SkipWithError("no such entry");
  }
}

void DeleteEntry(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!Open(state, c, true)) return;
  const diary_bench::Entry e = diary_bench::MakeEntry(99, 0, g.text);
  const platform::Bytes picture(4789, 0x47);
  for (auto _ : state) {
    state.PauseTiming();
    platform::Result<platform::ExecuteSummary> added =
        c.Execute("insert into rj (标题, 日期, 背景颜色, 内容, 表情, 天气) values (?, ?, ?, ?, ?, ?)",
                  {e.title, e.date, e.music, e.content, picture, picture});
    state.ResumeTiming();
    if (!added.ok()) return state.SkipWithError(added.status().ToString().c_str());
    platform::Result<platform::ExecuteSummary> done =
        c.Execute("delete from rj where 编号 = ?", {static_cast<std::int32_t>(added->newId)});
    if (!done.ok()) return state.SkipWithError(done.status().ToString().c_str());
    if (done->rowsAffected != 1) return state.SkipWithError("the new entry was not deleted");
  }
}

void TitleCheck(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!Open(state, c)) return;
  const std::string title = "一个没有的标题";
  for (auto _ : state) {
    bool found = false;
    const platform::Status st = c.QueryEach("select 标题 from rj", {}, [&](const std::vector<platform::DbValue>& row) {
      found = platform::ToText(row[0]) == title;
      return !found;
    });
    if (!st.ok()) return state.SkipWithError(st.ToString().c_str());
    benchmark::DoNotOptimize(found);
  }
}

struct Summary {
  int id;
  std::string title, date;
};

void ListFill(benchmark::State& state) {
  platform::DiaryConnection c;
  if (!Open(state, c)) return;
  for (auto _ : state) {
    std::vector<Summary> entries;
    const platform::Status st =
        c.QueryEach("select 编号, 标题, 日期 from rj", {}, [&](const std::vector<platform::DbValue>& row) {
          entries.push_back({static_cast<int>(platform::ToNumber(row[0])), platform::ToText(row[1]), platform::ToText(row[2])});
          return true;
        });
    if (!st.ok()) return state.SkipWithError(st.ToString().c_str());
    benchmark::DoNotOptimize(entries.data());
  }
}

// Prints each operation's figures as ratios of the largest diary to the smallest.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the median of each benchmark; else its one run.
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration)) continue;
      const std::string name = run.run_name.function_name;
      const std::size_t slash = name.find('/');
      const std::string op = name.substr(0, slash);
      const int size = std::atoi(run.run_name.args.c_str());
      if (!median && medians_.count(op + "/" + std::to_string(size))) continue;
      if (median) medians_.insert(op + "/" + std::to_string(size));
      times_[op][size] = run.GetAdjustedRealTime();
      unit_ = benchmark::GetTimeUnitString(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [op, by_size] : times_) {
      if (by_size.size() < 2) continue;
      const auto& small = *by_size.begin();
      const auto& large = *by_size.rbegin();
      std::printf("%-12s %7d: %10.3f %s  %7d: %10.3f %s  ratio %.2f\n", op.c_str(), small.first, small.second,
                  unit_.c_str(), large.first, large.second, unit_.c_str(), large.second / small.second);
    }
  }

 private:
  std::map<std::string, std::map<int, double>> times_;  // real time per iteration, in unit_
  std::string unit_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  g.data = (fs::path(tmp && *tmp ? tmp : "/tmp") / "diary-scale").string();
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      g.data = argv[++i];
    } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      g.sizes.clear();
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        g.sizes.push_back(static_cast<int>(std::strtol(p, &end, 10)));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p) break;
      }
    } else if (std::strcmp(argv[i], "--text-bytes") == 0 && i + 1 < argc) {
      char* end = nullptr;
      g.text.min_bytes = static_cast<int>(std::strtol(argv[++i], &end, 10));
      g.text.max_bytes = *end == '-' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : g.text.min_bytes;
    } else {
      rest.push_back(argv[i]);
    }
  }
  fs::create_directories(g.data);
  for (int n : g.sizes) {
    if (n <= 0 || !EnsureDiary(n)) return 1;
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  for (const auto& [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"OpenEntry", OpenEntry},
           {"ChangeEntry", ChangeEntry},
           {"DeleteEntry", DeleteEntry},
           {"TitleCheck", TitleCheck},
           {"ListFill", ListFill}}) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    for (int n : g.sizes) b->Arg(n);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string& copy : g_copies) {
    std::error_code ec;
    fs::remove(copy, ec);
    fs::remove(copy + "-journal", ec);
  }
  return 0;
}
