// Realistic diary data for benchmarks and generators: entries with a title, a date, a music path, an HTML
// document of 4-20 KB with Chinese text, and the mood and weather GIF pictures; the same for every run.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/schema.h"

namespace diarybench {

// One generated diary entry; the text fields are UTF-8, and the two pictures are raw bytes that
// EntryValues stores as Ole values.
struct Entry {
  std::string title, date, music, html;
  std::vector<std::uint8_t> mood, weather;
};

// The result is always at least the 10 header bytes, even when size is smaller. After that it adds
// the low byte of each further rng() draw until it reaches size, so how many draws it uses depends
// on size.
inline std::vector<std::uint8_t> Gif(std::mt19937& rng, std::size_t size) {
  std::vector<std::uint8_t> b{'G', 'I', 'F', '8', '9', 'a', 87, 0, 87, 0};
  while (b.size() < size) b.push_back(static_cast<std::uint8_t>(rng()));
  return b;
}

inline Entry MakeEntry(int i) {
  static const char* words[] = {"今天", "天气", "很好", "我们", "去了", "公园", "看到", "花开", "心情", "愉快",
                                "晚上", "读书", "写字", "朋友", "电话", "工作", "学习", "日记", "the", "word"};
  // Seeding from i alone makes entry i the same on every run and independent of the other entries.
  // The order of the draws below fixes the content, so adding or moving a draw changes every later
  // field.
  std::mt19937 rng(static_cast<std::uint32_t>(i) * 2654435761u);
  Entry e;
  e.title = std::string("第") + std::to_string(i) + "篇 " + words[rng() % 20] + words[rng() % 20];
  e.date = "2009-" + std::to_string(1 + rng() % 12) + "-" + std::to_string(1 + rng() % 28);
  // Only every fourth entry (i = 0, 4, 8, ...) gets a music path, and i % 17 picks one of 17 file
  // names; the rest stay empty.
  e.music = i % 4 == 0 ? "C:/音乐/歌曲" + std::to_string(i % 17) + ".mp3" : "";
  // The body grows word by word until it reaches this target of 4000 to 19999 bytes, so it ends
  // slightly past the target, before the closing tags.
  std::size_t target = 4000 + rng() % 16000;
  e.html = "<HTML><HEAD><META content=\"MSHTML 6.00\" name=GENERATOR></HEAD><BODY><P>";
  while (e.html.size() < target) {
    e.html += words[rng() % 20];
    if (rng() % 12 == 0) e.html += "，";
    if (rng() % 40 == 0) e.html += "</P><P>";
  }
  e.html += "</P></BODY></HTML>";
  e.mood = Gif(rng, 6771);
  // The size is drawn before Gif draws its padding, giving a picture of 1200 to 1999 bytes.
  e.weather = Gif(rng, 1200 + rng() % 800);
  return e;
}

inline jet::TableSpec DiaryTable() {
  return {"rj",
          {{"编号", jet::ColumnType::Long, 0, true},
           {"标题", jet::ColumnType::Text, 255},
           {"日期", jet::ColumnType::Text, 255},
           {"背景颜色", jet::ColumnType::Text, 255},
           {"内容", jet::ColumnType::Memo},
           {"表情", jet::ColumnType::Ole},
           {"天气", jet::ColumnType::Ole}},
          "编号"};
}

// 编号 is left out, so its value comes from the table; the music path is stored in 背景颜色.
inline jet::NamedValues EntryValues(const Entry& e) {
  return {{"标题", jet::Value::FromText(e.title)},   {"日期", jet::Value::FromText(e.date)},
          {"背景颜色", jet::Value::FromText(e.music)}, {"内容", jet::Value::FromText(e.html)},
          {"表情", jet::Value::FromBytes(e.mood)},     {"天气", jet::Value::FromBytes(e.weather)}};
}

// A new diary database at `path` with `n` entries (inserted in one transaction).
inline jet::Status WriteDiary(const std::string& path, int n, const std::string& password) {
  jet::CreateOptions o;
  o.creation_date = 40000.5;
  o.password = password;
  JET_RETURN_IF_ERROR(jet::CreateDatabaseFile(path, o));
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Open(path, password, &db, jet::Database::Mode::kReadWrite));
  JET_RETURN_IF_ERROR(db->CreateTable(DiaryTable(), 40000.5));
  JET_RETURN_IF_ERROR(db->CreateTable({"用户",
                                       {{"编号", jet::ColumnType::Long, 0, true},
                                        {"用户名", jet::ColumnType::Text, 255},
                                        {"密码", jet::ColumnType::Text, 255}},
                                       "编号"},
                                      40000.5));
  // The user row and all entries are committed together. An entry that fails rolls back and its
  // status is returned, and an n of zero or less commits only the user row.
  JET_RETURN_IF_ERROR(db->Begin());
  JET_RETURN_IF_ERROR(db->Insert("用户", {{"用户名", jet::Value::FromText("岚笺")},
                                         {"密码", jet::Value::FromText("1679091c5a880faf6fb5e6087eb1b2dc")}}));
  for (int i = 0; i < n; ++i) {
    jet::Status st = db->Insert("rj", EntryValues(MakeEntry(i)));
    if (!st.ok()) {
      db->Rollback();
      return st;
    }
  }
  return db->Commit();
}

}  // namespace diarybench
