// The tables of the diary database: rj (the entries), 用户 (the users) and 背景皮肤 (the skin row), each
// keyed by its auto-number 编号. The template generator makes them; the benchmark data generator makes
// the same tables, so that benchmarks run on the program's own schema.
#pragma once
#include <vector>

#include "jet/schema.h"

namespace store {

inline std::vector<jet::TableSpec> DiaryTables() {
  using jet::ColumnType;
  return {
      {"rj",
       {{"编号", ColumnType::Long, 0, true},
        {"标题", ColumnType::Text, 255},
        {"日期", ColumnType::Text, 255},
        {"背景颜色", ColumnType::Text, 255},
        {"内容", ColumnType::Memo},
        {"表情", ColumnType::Ole},
        {"天气", ColumnType::Ole}},
       "编号"},
      {"用户",
       {{"编号", ColumnType::Long, 0, true}, {"用户名", ColumnType::Text, 255}, {"密码", ColumnType::Text, 255}},
       "编号"},
      {"背景皮肤",
       {{"编号", ColumnType::Long, 0, true},
        {"背景皮肤", ColumnType::Memo},
        {"备注", ColumnType::Memo},
        {"备注1", ColumnType::Text, 50},
        {"备注2", ColumnType::Text, 50},
        {"备注3", ColumnType::Text, 50},
        {"备注4", ColumnType::Text, 50},
        {"备注5", ColumnType::Text, 50}},
       "编号"},
  };
}

}  // namespace store
