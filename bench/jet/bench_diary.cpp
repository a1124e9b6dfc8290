// The engine against SQLite (rollback journal, synchronous=FULL) on the same diary data: read every
// column of every row, a LIKE '%word%' scan of the HTML, single durable inserts, and opening the file.
//   bench_jet_diary [--entries=N] [--benchmark_... flags]      (default 500 entries)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "diary_data.h"
#include "jet/cursor.h"

namespace {

// The default is replaced by --entries= in main before Setup writes the files.
int g_entries = 500;
// The temporary folder and the two databases built in it, shared by every benchmark and removed at
// the end of main.
std::string g_dir, g_jet, g_sqlite;

// Any SQLite error prints its message and ends the whole process.
void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::exit(1);
  }
}

// Every SQLite connection here uses the rollback journal and synchronous=FULL.
sqlite3* OpenSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
  return db;
}

// SQLITE_STATIC means SQLite does not copy the bound bytes, so the entry must stay alive until
// sqlite3_step returns. That holds even for a temporary entry, because step and reset both run
// inside this call. Outside an explicit BEGIN, each call is its own transaction.
void InsertSqlite(sqlite3* db, sqlite3_stmt* st, const diarybench::Entry& e) {
  sqlite3_bind_text(st, 1, e.title.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, e.date.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 3, e.music.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 4, e.html.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_blob(st, 5, e.mood.data(), static_cast<int>(e.mood.size()), SQLITE_STATIC);
  sqlite3_bind_blob(st, 6, e.weather.data(), static_cast<int>(e.weather.size()), SQLITE_STATIC);
  sqlite3_step(st);
  sqlite3_reset(st);
  (void)db;
}

// The six placeholders follow the order InsertSqlite binds: title, date, music, html, mood,
// weather. 编号 is filled by AUTOINCREMENT.
const char* kInsertSql = "INSERT INTO rj (标题, 日期, 背景颜色, 内容, 表情, 天气) VALUES (?, ?, ?, ?, ?, ?)";

// Writes the Jet file with the password "password", then loads the same generated entries into
// SQLite inside a single transaction.
void Setup() {
  char tmpl[] = "/tmp/jet-bench-XXXXXX";
  g_dir = mkdtemp(tmpl);
  g_jet = g_dir + "/diary.mdb";
  g_sqlite = g_dir + "/diary.sqlite";
  jet::Status st = diarybench::WriteDiary(g_jet, g_entries, "password");
  if (!st.ok()) {
    std::fprintf(stderr, "%s\n", st.ToString().c_str());
    std::exit(1);
  }
  sqlite3* db = OpenSqlite(g_sqlite);
  Exec(db, "CREATE TABLE rj (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT, 日期 TEXT, 背景颜色 TEXT, 内容 TEXT, "
           "表情 BLOB, 天气 BLOB)");
  Exec(db, "BEGIN");
  sqlite3_stmt* ins;
  sqlite3_prepare_v2(db, kInsertSql, -1, &ins, nullptr);
  for (int i = 0; i < g_entries; ++i) InsertSqlite(db, ins, diarybench::MakeEntry(i));
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// Each iteration opens the file and reads every column of every row, so open cost is included as
// on the SQLite side.
void BM_JetFullRead(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    jet::Database::Open(g_jet, "password", &db);
    std::unique_ptr<jet::Cursor> c;
    db->OpenTable("rj", &c);
    for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
      for (std::size_t i = 0; i < c->columns().size(); ++i) {
        jet::Value v;
        c->Get(i, &v);
        benchmark::DoNotOptimize(v);
      }
    }
  }
}

void BM_SqliteFullRead(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(g_sqlite);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "SELECT * FROM rj", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < 7; ++i) {
        // Copies each column's bytes into a string, so both sides produce every value. A null
        // pointer from sqlite3_column_blob becomes "" and sqlite3_column_bytes is read after it.
        std::string v(reinterpret_cast<const char*>(sqlite3_column_blob(st, i)) ? reinterpret_cast<const char*>(sqlite3_column_blob(st, i)) : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
        benchmark::DoNotOptimize(v);
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

// Matches by a byte substring search of the UTF-8 内容 text and reads the remaining columns only for
// matching rows. The hits counter reports the last iteration.
void BM_JetLike(benchmark::State& state) {
  std::size_t hits = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    jet::Database::Open(g_jet, "password", &db);
    std::unique_ptr<jet::Cursor> c;
    db->OpenTable("rj", &c);
    const std::size_t content = static_cast<std::size_t>(c->def().FindColumn("内容"));
    hits = 0;
    for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
      jet::Value v;
      c->Get(content, &v);
      if (v.text.find("公园看到") != std::string::npos) {
        ++hits;
        for (std::size_t i = 0; i < c->columns().size(); ++i) {
          jet::Value other;
          if (i != content) c->Get(i, &other);
          benchmark::DoNotOptimize(other);
        }
      }
    }
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_SqliteLike(benchmark::State& state) {
  std::size_t hits = 0;
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(g_sqlite);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "SELECT * FROM rj WHERE 内容 LIKE '%公园看到%'", -1, &st, nullptr);
    hits = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++hits;
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// Inserts into a copy, so g_jet stays as Setup wrote it for the other benchmarks. Each iteration
// is one Database::Insert with no surrounding Begin, and each uses a different generated entry.
void BM_JetInsertDurable(benchmark::State& state) {
  std::string path = g_dir + "/insert.mdb";
  std::filesystem::copy_file(g_jet, path, std::filesystem::copy_options::overwrite_existing);
  std::unique_ptr<jet::Database> db;
  jet::Database::Open(path, "password", &db, jet::Database::Mode::kReadWrite);
  int i = 0;
  for (auto _ : state) {
    jet::Status st = db->Insert("rj", diarybench::EntryValues(diarybench::MakeEntry(i++)));
    if (!st.ok()) state.SkipWithError(st.ToString().c_str());
  }
}

// Each step commits by itself under synchronous=FULL. The fixed 200 iterations make both sides add
// the same number of rows.
void BM_SqliteInsertDurable(benchmark::State& state) {
  std::string path = g_dir + "/insert.sqlite";
  std::filesystem::copy_file(g_sqlite, path, std::filesystem::copy_options::overwrite_existing);
  sqlite3* db = OpenSqlite(path);
  sqlite3_stmt* ins;
  sqlite3_prepare_v2(db, kInsertSql, -1, &ins, nullptr);
  int i = 0;
  for (auto _ : state) InsertSqlite(db, ins, diarybench::MakeEntry(i++));
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

void BM_JetOpen(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    jet::Database::Open(g_jet, "password", &db);
    benchmark::DoNotOptimize(db);
  }
}

void BM_SqliteOpen(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(g_sqlite);
    sqlite3_stmt* st;  // the first statement reads the schema
    sqlite3_prepare_v2(db, "SELECT 1 FROM rj LIMIT 1", -1, &st, nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

BENCHMARK(BM_JetFullRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteFullRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JetLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JetInsertDurable)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SqliteInsertDurable)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_JetOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

// --entries= is taken here and every other argument is passed on to the benchmark library. A
// non-numeric count makes atoi give 0, so the files hold no entries.
int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--entries=", 10) == 0) {
      g_entries = std::atoi(argv[i] + 10);
    } else {
      args.push_back(argv[i]);
    }
  }
  // Runs before any benchmark so every benchmark finds both files in place.
  Setup();
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_dir);
  return 0;
}
