// bench_save_memory [benchmark flags]: what saving a 4 MB entry costs in memory, through DiaryStore as
// the save and change buttons call it. Every allocation of the process goes through the counting
// operator new below; for each save the benchmark reports
// - peak_MB: the most memory held at once during the call, above what was held before it;
// - big_copies / big_MB: the allocations of 2 MB or more made during the call (each one a copy of the
//   document in some form: its UTF-8 text, its UTF-16 text, the bytes stored);
// - total_MB: everything allocated during the call.
// The pager's pages of the written value are part of the peak (they are what goes to the file).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

#include "store/diary_store.h"

namespace {

constexpr std::size_t kBigAllocation = 2u << 20;
constexpr std::size_t kDocumentSize = 4u << 20;

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_total{0};
std::atomic<std::size_t> g_bigCount{0};
std::atomic<std::size_t> g_bigBytes{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const std::size_t usable = malloc_usable_size(p);
  const std::size_t live = g_live.fetch_add(usable) + usable;
  std::size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  g_total += usable;
  if (size >= kBigAllocation) {
    ++g_bigCount;
    g_bigBytes += size;
  }
  return p;
}

void Release(void* p) {
  if (!p) return;
  g_live -= malloc_usable_size(p);
  std::free(p);
}

// What one call allocated, measured from Begin to End.
struct Measure {
  std::size_t base = 0, total = 0, bigCount = 0, bigBytes = 0;
  void Begin() {
    base = g_live.load();
    g_peak = base;
    total = g_total.load();
    bigCount = g_bigCount.load();
    bigBytes = g_bigBytes.load();
  }
  void End(benchmark::State& state) {
    constexpr double kMB = 1024.0 * 1024.0;
    state.counters["peak_MB"] = static_cast<double>(g_peak.load() - base) / kMB;
    state.counters["big_copies"] = static_cast<double>(g_bigCount.load() - bigCount);
    state.counters["big_MB"] = static_cast<double>(g_bigBytes.load() - bigBytes) / kMB;
    state.counters["total_MB"] = static_cast<double>(g_total.load() - total) / kMB;
  }
};

// A 4 MB HTML document of Chinese paragraphs, as a long diary entry is; `seed` makes it differ.
std::string Document(int seed) {
  std::string s = "<HTML><BODY>";
  const std::string para = "<P>第" + std::to_string(seed) + "篇日记，今天天气不错，我们去公园散步。</P>\r\n";
  while (s.size() + para.size() + 14 < kDocumentSize) s += para;
  s += "</BODY></HTML>";
  return s;
}

platform::Bytes Picture(std::size_t size) {
  platform::Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 31);
  return b;
}

// A program folder with a fresh diary, removed at the end.
struct Diary {
  std::filesystem::path folder;
  std::unique_ptr<store::DiaryStore> store;
  explicit Diary(const char* name) {
    folder = std::filesystem::temp_directory_path() / ("diary-save-" + std::to_string(::getpid()) + name);
    std::filesystem::create_directories(folder);
    store = std::make_unique<store::DiaryStore>(folder.string());
  }
  ~Diary() {
    store->CloseAtEnd();
    store.reset();
    std::filesystem::remove_all(folder);
  }
};

store::DiaryEntry Entry(int seed) {
  return {.title = "长日记" + std::to_string(seed), .date = "2024-3-1", .html = Document(seed),
          .mood = Picture(4789), .weather = Picture(3037)};
}

// 保 存: a new entry of 4 MB.
void BM_Save4MB(benchmark::State& state) {
  Diary diary("save");
  if (const store::Status st = diary.store->OpenAtStart(); !st.ok()) return state.SkipWithError(st.ToString().c_str());
  int n = 0;
  for (auto _ : state) {
    store::DiaryEntry entry = Entry(++n);
    Measure m;
    m.Begin();
    const store::Result<std::int32_t> id = diary.store->InsertEntry(std::move(entry));
    m.End(state);
    if (!id.ok()) return state.SkipWithError(id.status().ToString().c_str());
  }
}
BENCHMARK(BM_Save4MB)->Unit(benchmark::kMillisecond)->Iterations(4);

// 修 改: a stored 4 MB entry written again with another 4 MB document.
void BM_Change4MB(benchmark::State& state) {
  Diary diary("change");
  if (const store::Status st = diary.store->OpenAtStart(); !st.ok()) return state.SkipWithError(st.ToString().c_str());
  const store::Result<std::int32_t> id = diary.store->InsertEntry(Entry(0));
  if (!id.ok()) return state.SkipWithError(id.status().ToString().c_str());
  int n = 0;
  for (auto _ : state) {
    store::DiaryEntry entry = Entry(++n);
    entry.id = *id;
    Measure m;
    m.Begin();
    const store::Status st = diary.store->UpdateEntry(std::move(entry));
    m.End(state);
    if (!st.ok()) return state.SkipWithError(st.ToString().c_str());
  }
}
BENCHMARK(BM_Change4MB)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

BENCHMARK_MAIN();
