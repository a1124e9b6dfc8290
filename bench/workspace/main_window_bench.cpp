// bench_main_window --diary FILE --sqlite FILE [--word W] [--scratch DIR] [benchmark flags]
//
// The main window's entry work, through the real window offscreen with a stand-in for the editor, on a
// copy of a generated diary (diary-gen FILE N --sqlite FILE): the copy becomes rj.fdb of a program
// folder in the scratch folder, opened as a run opens it, and gets one more entry with a 1 MB document.
//
//   ReloadAllEntries      刷新: every entry listed (id, title, date), the form cleared
//   SortByTitle/ByDate    one click on the column's title of a freshly filled list
//   ContentQuery/list     查询 in 内容 for the word, the list filled with what it finds
//   ContentQuery/sqlite   SQLite's LIKE on the same data, the same columns asked for
//   OpenEntry/1MB         the 1 MB entry opened into the form and the editor stand-in
// Counters: rows listed; rss_MB and peak_MB of the process after the benchmark (run ReloadAllEntries
// alone for the memory of a run with every entry listed).
#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "resources/program_resources.h"
#include "store/diary_store.h"
#include "workspace/entry_pictures.h"
#include "workspace/main_window.h"

namespace {

struct Settings {
  std::string diary, sqlite, word = "萤火虫", scratch;
} g;

store::DiaryStore* g_store = nullptr;
workspace::MainWindow* g_main = nullptr;
std::int32_t g_bigEntry = 0;
std::string g_document;  // the editor stand-in's document

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
  }
  return 0;
}

void ReportMemory(benchmark::State& state) {
  state.counters["rows"] = g_main->entryList.list.RowCount();
  state.counters["rss_MB"] = StatusMegabytes("VmRSS");
  state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}

void ReloadAllEntries(benchmark::State& state) {
  for (auto _ : state) g_main->entryList.ReloadAllEntries();
  ReportMemory(state);
}

void SortBy(benchmark::State& state, int column) {
  for (auto _ : state) {
    state.PauseTiming();
    // The rows in the diary's order; the clicks sort descending and ascending in turn, each with the
    // same two passes.
    g_main->entryList.ReloadAllEntries();
    state.ResumeTiming();
    g_main->entryList.SortEntryListByHeader(column);
  }
  ReportMemory(state);
}

void SortByTitle(benchmark::State& state) { SortBy(state, 1); }
void SortByDate(benchmark::State& state) { SortBy(state, 2); }

void ContentQueryList(benchmark::State& state) {
  g_main->entryList.categoryBox.SetCurrentIndex(workspace::EntryList::kCategoryContent);
  g_main->entryList.queryBox.SetText(g.word);
  for (auto _ : state) g_main->entryList.RunEntryQuery();
  ReportMemory(state);
}

void ContentQuerySqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(g.sqlite.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the SQLite file");
    sqlite3_close(db);
    return;
  }
  const std::string pattern = "%" + g.word + "%";
  long rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select 编号, 标题, 日期 from rj where 内容 like ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    std::vector<std::string> titles;
    while (sqlite3_step(s) == SQLITE_ROW) {
      titles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
      ++rows;
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(titles);
  }
  sqlite3_close(db);
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void OpenEntry1MB(benchmark::State& state) {
  for (auto _ : state) {
    if (!g_main->entryForm.OpenEntry(g_bigEntry)) return state.SkipWithError("the entry does not open");
  }
  state.counters["document_bytes"] = static_cast<double>(g_document.size());
}

// The copy of the diary as a program folder's rj.fdb, opened as a run opens it, with the 1 MB entry.
bool Prepare() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(g.scratch) / "bench-main-window";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(g.diary, folder / "rj.fdb");
  static store::DiaryStore diary(folder.string());
  const jet::Status opened = diary.OpenAtStart();
  if (!opened.ok()) {
    std::fprintf(stderr, "bench_main_window: %s\n", opened.ToString().c_str());
    return false;
  }
  fs::remove(folder / "自动备份.数据");  // the login copy is not needed here
  std::string html = "<html><body>";
  while (html.size() < 1024 * 1024) html += "<p>今天的日记很长，写了又写，一页又一页。</p>";
  html += "</body></html>";
  const jet::Result<std::int32_t> id = diary.InsertEntry({.title = "一兆的日记", .date = "2012-2-5", .html = html,
                                                          .mood = workspace::EntryPictures::DefaultMood(),
                                                          .weather = workspace::EntryPictures::DefaultWeather()});
  if (!id.ok()) {
    std::fprintf(stderr, "bench_main_window: %s\n", id.status().ToString().c_str());
    return false;
  }
  g_bigEntry = *id;
  g_store = &diary;
  static workspace::MainWindow main(diary);
  main.document.Html = [] { return g_document; };
  main.document.SetHtml = [](const std::string& h) { g_document = h; };
  main.document.SetBrowseMode = [](bool) {};
  main.document.SyncHtmlMirror = [] { return true; };
  main.window.Created = [] { g_main->PrepareForWork(); };
  g_main = &main;
  platform::LoadWindow(main.window, false);
  main.window.SetVisible(true);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: bench_main_window --diary FILE --sqlite FILE [--word W] [--scratch DIR] [--benchmark_...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a.rfind("--benchmark_", 0) == 0) {
      args.push_back(argv[i]);
    } else if (a == "--diary" && has_value) {
      g.diary = argv[++i];
    } else if (a == "--sqlite" && has_value) {
      g.sqlite = argv[++i];
    } else if (a == "--word" && has_value) {
      g.word = argv[++i];
    } else if (a == "--scratch" && has_value) {
      g.scratch = argv[++i];
    } else {
      return Usage();
    }
  }
  if (g.diary.empty() || g.sqlite.empty()) return Usage();
  if (g.scratch.empty()) g.scratch = std::filesystem::path(g.diary).parent_path().string();
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  resources::LoadProgramResources();
  if (!Prepare()) return 1;

  benchmark::RegisterBenchmark("ReloadAllEntries", ReloadAllEntries)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SortByTitle", SortByTitle)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SortByDate", SortByDate)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ContentQuery/list", ContentQueryList)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ContentQuery/sqlite", ContentQuerySqlite)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OpenEntry/1MB", OpenEntry1MB)->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  platform::UnloadWindow(g_main->window);
  g_store->CloseAtEnd();
  return 0;
}
