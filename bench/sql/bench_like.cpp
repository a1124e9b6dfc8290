// LIKE over N memo texts of about 20 KB of HTML with Chinese and English text, as a diary's 内容 column
// holds them. Reports texts per second; compare with a plain case-sensitive substring search of the same
// texts, the least any matcher has to do.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "jet/like.h"
#include "jet/sql_executor.h"
#include "memory_tables.h"

namespace {

// Built once on first use and shared by Like, PlainFind and Query, so all of them scan the same
// 2000 memos.
const std::vector<std::string>& Memos() {
  static const std::vector<std::string> memos = [] {
    const char* words[] = {"今天", "天气", "很好", "我们", "一起", "去", "公园", "散步", "春天", "来了",
                           "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "Diary"};
    // The fixed seed 42 makes the memos the same on every run.
    std::mt19937 random(42);
    std::vector<std::string> out;
    for (int n = 0; n < 2000; ++n) {
      std::string memo = "<html><head><meta name=\"GENERATOR\" content=\"editor\"></head><body>";
      // Each memo grows by whole paragraphs of 12 words until it reaches 20000 bytes, so it ends
      // somewhat past that.
      while (memo.size() < 20000) {
        memo += "<p style=\"color:#336699\">";
        for (int w = 0; w < 12; ++w) memo += words[random() % std::size(words)];
        memo += "</p>\n";
      }
      // Memos 7, 107, ..., 1907 end with the capitalised word: 20 of the 2000.
      if (n % 100 == 7) memo += "<p>Needle</p>";
      memo += "</body></html>";
      out.push_back(std::move(memo));
    }
    return out;
  }();
  return memos;
}

void Like(benchmark::State& state, const char* pattern_text) {
  const auto& memos = Memos();
  // The pattern is built once, outside the timed loop, so only matching is measured.
  jet::LikePattern pattern(pattern_text);
  std::size_t bytes = 0;
  for (auto _ : state) {
    int hits = 0;
    // Each match adds 0 or 1, and DoNotOptimize below keeps the count from being discarded.
    for (const auto& memo : memos) hits += pattern.Matches(memo);
    benchmark::DoNotOptimize(hits);
  }
  // Bytes are summed after timing, so each iteration counts every memo once.
  for (const auto& memo : memos) bytes += memo.size();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(memos.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void PlainFind(benchmark::State& state) {
  const auto& memos = Memos();
  std::size_t bytes = 0;
  for (auto _ : state) {
    int hits = 0;
    // A case-sensitive search for the lower-case word, compared with the Like runs.
    for (const auto& memo : memos) hits += memo.find("needle") != std::string::npos;
    benchmark::DoNotOptimize(hits);
  }
  for (const auto& memo : memos) bytes += memo.size();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(memos.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The same search as a statement, through the executor, over in-memory rows of the diary's shape.
void Query(benchmark::State& state, const char* sql) {
  jet::testing::MemoryTables db;
  jet::testing::MemoryTable& rj = db.Add(
      "rj", {{"编号", jet::ColumnType::Long, 0, true}, {"标题", jet::ColumnType::Text, 255, false},
             {"内容", jet::ColumnType::Memo, 0, false}, {"表情", jet::ColumnType::Ole, 0, false}});
  for (const auto& memo : Memos()) {
    // Columns 1, 2 and 3 are 标题, 内容 and 表情, and 编号 is not given. Each row also carries a 6000-byte
    // Ole value, so select * returns more than the memo.
    if (!rj.Insert({1, 2, 3}, {jet::Value::FromText("标题"), jet::Value::FromText(memo),
                               jet::Value::FromBytes(jet::Bytes(6000, 0x47))})
             .ok())
      return state.SkipWithError("insert failed");
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    const jet::Result<jet::QueryRows> result = jet::RunQuery(db, sql, {});
    if (!result.ok()) return state.SkipWithError(result.status().ToString().c_str());
    // Only the last iteration's row count survives; it is reported as the rows counter.
    rows = result->rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  // Items are the memos scanned per statement, the same measure Like uses, so the two compare
  // directly.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Memos().size()));
}

BENCHMARK_CAPTURE(Query, content_like_word, "select * from rj where 内容 like '%needle%'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Query, content_like_chinese, "select * from rj where 内容 like '%秋天%'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Like, ascii_word, "%needle%")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Like, chinese_word, "%秋天%")->Unit(benchmark::kMillisecond);
// _ matches any one character, so n_edle also matches neadle.
BENCHMARK_CAPTURE(Like, with_underscore, "%n_edle%")->Unit(benchmark::kMillisecond);
// [nm] matches one character from the list, so both needle and meedle match.
BENCHMARK_CAPTURE(Like, with_list, "%[nm]eedle%")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFind)->Unit(benchmark::kMillisecond);

}  // namespace
