// jet-dump FILE [PASSWORD]: prints every user table of a Jet 4 database as one JSON object, each table's
// name mapped to the array of its rows, each row an object from column name to value: null, true/false,
// numbers, strings; binary values as lower-case hex, date/time as "YYYY-MM-DDTHH:MM:SS", currency and
// decimal as decimal text. Exits 1 with a message on stderr when the file cannot be read.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "jet/cursor.h"
#include "jet/database.h"

namespace {

void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void AppendValue(std::string& out, const jet::ColumnDef& col, const jet::Value& v) {
  using K = jet::Value::Kind;
  switch (v.kind) {
    case K::Null: out += "null"; return;
    case K::Bool: out += v.b ? "true" : "false"; return;
    case K::Int: out += std::to_string(v.i); return;
    case K::Double: {
      if (!std::isfinite(v.d)) {
        AppendJsonString(out, std::isnan(v.d) ? "NaN" : (v.d > 0 ? "Infinity" : "-Infinity"));
        return;
      }
      char buf[64];
      std::to_chars_result r = col.type == jet::ColumnType::Single
                                   ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.d))
                                   : std::to_chars(buf, buf + sizeof buf, v.d);
      out.append(buf, r.ptr);
      return;
    }
    default: AppendJsonString(out, jet::ValueText(v)); return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: jet-dump FILE [PASSWORD]\n");
    return 2;
  }
  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::Open(argv[1], argc == 3 ? argv[2] : "", &db);
  if (!st.ok()) {
    std::fprintf(stderr, "jet-dump: %s: %s\n", argv[1], st.ToString().c_str());
    return 1;
  }
  std::string out = "{";
  bool first_table = true;
  for (const std::string& name : db->TableNames()) {
    std::unique_ptr<jet::Cursor> c;
    st = db->OpenTable(name, &c);
    if (st.ok()) st = c->First();
    if (!st.ok()) break;
    if (!first_table) out += ",";
    first_table = false;
    out += "\n";
    AppendJsonString(out, name);
    out += ":[";
    bool first_row = true;
    for (; st.ok() && !c->AtEnd(); st = c->Next()) {
      out += first_row ? "\n{" : ",\n{";
      first_row = false;
      const auto& cols = c->columns();
      for (std::size_t i = 0; i < cols.size() && st.ok(); ++i) {
        jet::Value v;
        st = c->Get(i, &v);
        if (!st.ok()) break;
        if (i) out += ",";
        AppendJsonString(out, cols[i].name);
        out += ":";
        AppendValue(out, cols[i], v);
      }
      out += "}";
    }
    if (!st.ok()) break;
    out += "]";
  }
  if (!st.ok()) {
    std::fprintf(stderr, "jet-dump: %s: %s\n", argv[1], st.ToString().c_str());
    return 1;
  }
  out += "\n}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
