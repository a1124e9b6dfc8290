// Our engine and SQLite side by side on the same generated diary (diary-gen OUT N --sqlite OUT.sqlite):
//
//   ReadAll   open the file, read every column of every row of every user table, close
//   Like      open the file, SELECT * FROM rj WHERE 内容 LIKE '%word%' (all columns of the matches), close
//   Insert    open a copy of the file, insert M new entries (entries N.. of the same generator), each in
//             its own durable statement (autocommit), close; the time is for all M
//   Open      open the file and read the first row of "select * from 用户 " (what the login does), close
//
// Variants: engine_sql goes through the SQL executor over jet::EngineTables (as the diary's database
// unit does), engine_api through the engine's own calls (Cursor, Database::Insert), sqlite through
// SQLite's C API with prepared statements, rollback journal and synchronous=FULL. Every value read is copied into a jet::Value on both sides, as
// the program's database unit would copy it.
//
//   bench_diary --jet FILE --sqlite FILE --entries N [--inserts M] [--word W] [--seed S] [--benchmark_...]
// The Jet file's password: the environment variable DIARY_DB_PASSWORD, or the build setting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diary_data.h"
#include "jet/database.h"
#include "jet/engine_tables.h"
#include "jet/sql_executor.h"

namespace {

struct Config {
  std::string jet, sqlite, password, word = "萤火虫";
  int entries = 0;
  int inserts = -1;
  std::uint64_t seed = 1;
  std::string scratch;  // folder for the copies the insert benchmarks write
} g;

diary_bench::Pictures g_pictures;

const char* const kInsertSql = "INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES (?,?,?,?,?,?)";

std::vector<diary_bench::Entry>& NewEntries() {
  static std::vector<diary_bench::Entry> entries = [] {
    std::vector<diary_bench::Entry> v;
    int m = g.inserts < 0 ? g.entries : g.inserts;
    for (int i = 0; i < m; ++i) v.push_back(diary_bench::MakeEntry(g.seed, g.entries + i));
    return v;
  }();
  return entries;
}

const diary_bench::Bytes& Mood(const diary_bench::Entry& e) {
  return g_pictures.moods[static_cast<std::size_t>(e.mood) % g_pictures.moods.size()];
}
const diary_bench::Bytes& Weather(const diary_bench::Entry& e) {
  return g_pictures.weathers[static_cast<std::size_t>(e.weather) % g_pictures.weathers.size()];
}

bool OpenEngine(benchmark::State& state, const std::string& path, std::unique_ptr<jet::Database>* db) {
  jet::Status st = jet::Database::Open(path, g.password, db, jet::Database::Mode::kReadWrite);
  if (!st.ok()) state.SkipWithError(st.ToString().c_str());
  return st.ok();
}

sqlite3* OpenSqlite(benchmark::State& state, const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
          SQLITE_OK) {
    state.SkipWithError(db ? sqlite3_errmsg(db) : "sqlite3_open failed");
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// Copies column i of the current row into a jet::Value, as a database unit would.
void ReadSqliteColumn(sqlite3_stmt* s, int i, jet::Value* v) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: *v = jet::Value::FromInt(sqlite3_column_int64(s, i)); break;
    case SQLITE_FLOAT: *v = jet::Value::FromDouble(sqlite3_column_double(s, i)); break;
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      *v = jet::Value::FromText(std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
      break;
    }
    case SQLITE_BLOB: {
      const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
      *v = jet::Value::FromBytes(jet::Bytes(b, b + sqlite3_column_bytes(s, i)));
      break;
    }
    default: *v = jet::Value::Null();
  }
}

// Runs a query on SQLite and copies every column of every row; returns the number of rows, -1 on error.
long SqliteQuery(sqlite3* db, const char* sql, const std::string* text_param) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return -1;
  if (text_param) sqlite3_bind_text(s, 1, text_param->data(), static_cast<int>(text_param->size()), SQLITE_STATIC);
  long rows = 0;
  int rc;
  jet::Value v;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    int n = sqlite3_column_count(s);
    for (int i = 0; i < n; ++i) {
      ReadSqliteColumn(s, i, &v);
      benchmark::DoNotOptimize(v);
    }
    ++rows;
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? rows : -1;
}

// Runs a query through the SQL executor; returns the number of rows, -1 on error.
long EngineQuery(jet::TableSource& source, const std::string& sql, const std::vector<jet::Value>& params) {
  long rows = 0;
  jet::Status st = jet::RunQueryEach(
      source, sql, params, [](const std::vector<jet::ColumnInfo>&) {},
      [&](const std::vector<jet::Value>& row) {
        benchmark::DoNotOptimize(row.data());
        ++rows;
        return true;
      });
  return st.ok() ? rows : -1;
}

// ---- full read -------------------------------------------------------------------------------------

void ReadAll_engine_sql(benchmark::State& state) {
  long rows = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    if (!OpenEngine(state, g.jet, &db)) return;
    jet::EngineTables source(*db);
    for (const std::string& table : db->TableNames()) {
      long n = EngineQuery(source, "SELECT * FROM [" + table + "]", {});
      if (n < 0) return state.SkipWithError("query failed");
      rows += n;
    }
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void ReadAll_engine_api(benchmark::State& state) {
  long rows = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    if (!OpenEngine(state, g.jet, &db)) return;
    for (const std::string& table : db->TableNames()) {
      std::unique_ptr<jet::Cursor> c;
      jet::Status st = db->OpenTable(table, &c);
      jet::Value v;
      for (st = st.ok() ? c->First() : st; st.ok() && !c->AtEnd(); st = c->Next()) {
        for (std::size_t i = 0; i < c->columns().size() && st.ok(); ++i) {
          st = c->Get(i, &v);
          benchmark::DoNotOptimize(v);
        }
        ++rows;
      }
      if (!st.ok()) return state.SkipWithError(st.ToString().c_str());
    }
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void ReadAll_sqlite(benchmark::State& state) {
  long rows = 0;
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(state, g.sqlite);
    if (!db) return;
    for (const char* sql : {"SELECT * FROM rj", "SELECT * FROM 用户"}) {
      long n = SqliteQuery(db, sql, nullptr);
      if (n < 0) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
      }
      rows += n;
    }
    sqlite3_close(db);
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// ---- LIKE ------------------------------------------------------------------------------------------

void Like_engine_sql(benchmark::State& state) {
  long rows = 0;
  const std::vector<jet::Value> params{jet::Value::FromText("%" + g.word + "%")};
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    if (!OpenEngine(state, g.jet, &db)) return;
    jet::EngineTables source(*db);
    long n = EngineQuery(source, "SELECT * FROM rj WHERE 内容 LIKE ?", params);
    if (n < 0) return state.SkipWithError("query failed");
    rows += n;
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void Like_sqlite(benchmark::State& state) {
  long rows = 0;
  const std::string pattern = "%" + g.word + "%";
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(state, g.sqlite);
    if (!db) return;
    long n = SqliteQuery(db, "SELECT * FROM rj WHERE 内容 LIKE ?", &pattern);
    sqlite3_close(db);
    if (n < 0) return state.SkipWithError("query failed");
    rows += n;
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// ---- durable inserts -------------------------------------------------------------------------------

// A fresh copy of `from` in the scratch folder (not timed), on the disk before the timing starts: else
// the first durable commit pays for writing out the whole copy (on a big diary, most of the time of a
// few thousand inserts).
std::string FreshCopy(const std::string& from, const char* name) {
  namespace fs = std::filesystem;
  std::string to = (fs::path(g.scratch) / name).string();
  fs::remove(to + "-journal");
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return to;
}

void FinishInserts(benchmark::State& state, long inserted) {
  state.counters["inserts"] = benchmark::Counter(static_cast<double>(inserted), benchmark::Counter::kAvgIterations);
}

void Insert_engine_sql(benchmark::State& state) {
  const auto& entries = NewEntries();
  long inserted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = FreshCopy(g.jet, "insert.mdb");
    state.ResumeTiming();
    std::unique_ptr<jet::Database> db;
    if (!OpenEngine(state, path, &db)) return;
    jet::EngineTables source(*db);
    for (const diary_bench::Entry& e : entries) {
      jet::Result<jet::ExecuteSummary> r = jet::ExecuteStatement(
          source, kInsertSql,
          {jet::Value::FromText(e.title), jet::Value::FromText(e.date), jet::Value::FromText(e.music),
           jet::Value::FromText(e.content), jet::Value::FromBytes(Mood(e)), jet::Value::FromBytes(Weather(e))});
      if (!r.ok()) return state.SkipWithError(r.status().ToString().c_str());
      ++inserted;
    }
  }
  FinishInserts(state, inserted);
}

void Insert_engine_api(benchmark::State& state) {
  const auto& entries = NewEntries();
  long inserted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = FreshCopy(g.jet, "insert.mdb");
    state.ResumeTiming();
    std::unique_ptr<jet::Database> db;
    if (!OpenEngine(state, path, &db)) return;
    for (const diary_bench::Entry& e : entries) {
      jet::Status st = db->Insert("rj", {{"标题", jet::Value::FromText(e.title)},
                                         {"日期", jet::Value::FromText(e.date)},
                                         {"背景颜色", jet::Value::FromText(e.music)},
                                         {"内容", jet::Value::FromText(e.content)},
                                         {"表情", jet::Value::FromBytes(Mood(e))},
                                         {"天气", jet::Value::FromBytes(Weather(e))}});
      if (!st.ok()) return state.SkipWithError(st.ToString().c_str());
      ++inserted;
    }
  }
  FinishInserts(state, inserted);
}

void Insert_sqlite(benchmark::State& state) {
  const auto& entries = NewEntries();
  long inserted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = FreshCopy(g.sqlite, "insert.sqlite");
    state.ResumeTiming();
    sqlite3* db = OpenSqlite(state, path);
    if (!db) return;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rj (标题, 日期, 背景颜色, 内容, 表情, 天气) VALUES (?, ?, ?, ?, ?, ?)", -1, &s,
                       nullptr);
    for (const diary_bench::Entry& e : entries) {
      // The values are copied in (SQLITE_TRANSIENT), as the engine side copies them into jet::Value.
      sqlite3_bind_text(s, 1, e.title.data(), static_cast<int>(e.title.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, e.date.data(), static_cast<int>(e.date.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, e.music.data(), static_cast<int>(e.music.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 4, e.content.data(), static_cast<int>(e.content.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(s, 5, Mood(e).data(), static_cast<int>(Mood(e).size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(s, 6, Weather(e).data(), static_cast<int>(Weather(e).size()), SQLITE_TRANSIENT);
      if (sqlite3_step(s) != SQLITE_DONE) {
        state.SkipWithError(sqlite3_errmsg(db));
        break;
      }
      sqlite3_reset(s);
      ++inserted;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  FinishInserts(state, inserted);
}

// ---- open ------------------------------------------------------------------------------------------

void Open_engine_sql(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    if (!OpenEngine(state, g.jet, &db)) return;
    jet::EngineTables source(*db);
    jet::Result<jet::QueryRows> r = jet::RunQuery(source, "select * from 用户 ", {});
    if (!r.ok() || r->rows.empty()) return state.SkipWithError("login query failed");
    benchmark::DoNotOptimize(r->rows[0]);
  }
}

void Open_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(state, g.sqlite);
    if (!db) return;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select * from 用户 ", -1, &s, nullptr);
    if (sqlite3_step(s) != SQLITE_ROW) state.SkipWithError("login query failed");
    jet::Value v;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      ReadSqliteColumn(s, i, &v);
      benchmark::DoNotOptimize(v);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_diary --jet FILE --sqlite FILE --entries N [--inserts M] [--word W] [--seed S] "
               "[--scratch DIR] [--benchmark_...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a.rfind("--benchmark_", 0) == 0) {
      args.push_back(argv[i]);
    } else if (a == "--jet" && has_value) {
      g.jet = argv[++i];
    } else if (a == "--sqlite" && has_value) {
      g.sqlite = argv[++i];
    } else if (a == "--entries" && has_value) {
      g.entries = std::atoi(argv[++i]);
    } else if (a == "--inserts" && has_value) {
      g.inserts = std::atoi(argv[++i]);
    } else if (a == "--word" && has_value) {
      g.word = argv[++i];
    } else if (a == "--seed" && has_value) {
      g.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--scratch" && has_value) {
      g.scratch = argv[++i];
    } else {
      return Usage();
    }
  }
  if (g.jet.empty() || g.sqlite.empty()) return Usage();
  if (g.scratch.empty()) g.scratch = std::filesystem::path(g.jet).parent_path().string();
  const char* env = std::getenv("DIARY_DB_PASSWORD");
  g.password = env ? env : DIARY_GEN_DB_PASSWORD;
  std::string error;
  if (!diary_bench::LoadPictures(DIARY_GEN_PICTURES, &g_pictures, &error)) {
    std::fprintf(stderr, "bench_diary: %s\n", error.c_str());
    return 1;
  }

  benchmark::RegisterBenchmark("ReadAll/engine_sql", ReadAll_engine_sql)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReadAll/engine_api", ReadAll_engine_api)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReadAll/sqlite", ReadAll_sqlite)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Like/engine_sql", Like_engine_sql)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Like/sqlite", Like_sqlite)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Open/engine_sql", Open_engine_sql)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Open/sqlite", Open_sqlite)->Unit(benchmark::kMicrosecond);
  // Inserts: one pass of M durable statements per iteration.
  benchmark::RegisterBenchmark("Insert/engine_sql", Insert_engine_sql)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("Insert/engine_api", Insert_engine_api)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("Insert/sqlite", Insert_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
