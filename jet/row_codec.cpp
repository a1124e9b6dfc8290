/*
 * Turns column values into the bytes of a stored row. EncodeFieldValue converts one Value to a
 * column's field bytes, coercing between numbers, booleans and text where it can. EncodeRow then
 * lays the fields of all columns out as one row: a 16-bit column count, the fixed-length area, the
 * variable-length data, their offsets and count, and the null mask last.
 */
#include "jet/row_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "jet/bytes.h"
#include "jet/page_layout.h"
#include "jet/ucs2.h"

namespace jet {
namespace {

// Accepts integers, booleans (True as -1), doubles with no fractional part, and text that is
// wholly a decimal integer: "12" parses, while "12 " and 2.5 do not.
bool ParseInt(const Value& v, std::int64_t* out) {
  switch (v.kind) {
    case Value::Kind::Int: *out = v.i; return true;
    case Value::Kind::Bool: *out = v.b ? -1 : 0; return true;
    case Value::Kind::Double:
      if (!std::isfinite(v.d) || std::trunc(v.d) != v.d) return false;
      *out = static_cast<std::int64_t>(v.d);
      return true;
    case Value::Kind::Text: {
      auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), *out);
      return r.ec == std::errc() && r.ptr == v.text.data() + v.text.size();
    }
    default: return false;
  }
}

// Currency and Decimal values are read from their text, as plain text is.
bool ParseDouble(const Value& v, double* out) {
  switch (v.kind) {
    case Value::Kind::Int: *out = static_cast<double>(v.i); return true;
    case Value::Kind::Double:
    case Value::Kind::DateTime: *out = v.d; return true;
    case Value::Kind::Text:
    case Value::Kind::Currency:
    case Value::Kind::Decimal: {
      auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), *out);
      return r.ec == std::errc() && r.ptr == v.text.data() + v.text.size();
    }
    default: return false;
  }
}

Status KindError(const ColumnDef& c) { return Status::InvalidArgument("a value of the wrong kind for column " + c.name); }

}  // namespace

Status EncodeFieldValue(const ColumnDef& c, const Value& v, FieldBytes* out) {
  *out = FieldBytes{};
  // Boolean fields carry no bytes: the value goes only into the bit, and null counts as false, so
  // the field is never null.
  if (c.type == ColumnType::Boolean) {
    out->null = false;
    std::int64_t i = 0;
    if (!v.IsNull() && !ParseInt(v, &i)) return KindError(c);
    out->bit = i != 0;
    return Status::Ok();
  }
  if (v.IsNull()) return Status::Ok();
  out->null = false;
  Bytes& d = out->data;
  auto put_int = [&](std::int64_t lo, std::int64_t hi, std::size_t n) -> Status {
    std::int64_t i = 0;
    if (!ParseInt(v, &i)) return KindError(c);
    if (i < lo || i > hi) return Status::InvalidArgument("a value out of range for column " + c.name);
    d.resize(n);
    // Stores the low n bytes little-endian: 300 in an Integer column becomes 2C 01.
    for (std::size_t k = 0; k < n; ++k) d[k] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) >> (8 * k));
    return Status::Ok();
  };
  switch (c.type) {
    case ColumnType::Byte: return put_int(0, 255, 1);
    case ColumnType::Integer: return put_int(-32768, 32767, 2);
    case ColumnType::Long: return put_int(INT32_MIN, INT32_MAX, 4);
    case ColumnType::Single: {
      double x;
      if (!ParseDouble(v, &x)) return KindError(c);
      float f = static_cast<float>(x);
      d.resize(4);
      std::memcpy(d.data(), &f, 4);
      return Status::Ok();
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
      double x;
      if (!ParseDouble(v, &x)) return KindError(c);
      d.resize(8);
      std::memcpy(d.data(), &x, 8);
      return Status::Ok();
    }
    case ColumnType::Currency: {
      double x;
      // The bound keeps x times 10000 inside a signed 64-bit integer. The value is stored as
      // ten-thousandths, so 1.25 becomes 12500, written as two little-endian 32-bit halves.
      if (!ParseDouble(v, &x) || std::fabs(x) > 9.2e14) return KindError(c);
      std::int64_t units = std::llround(x * 10000.0);
      d.resize(8);
      PutLe32(d.data(), static_cast<std::uint32_t>(units));
      PutLe32(d.data() + 4, static_cast<std::uint32_t>(static_cast<std::uint64_t>(units) >> 32));
      return Status::Ok();
    }
    case ColumnType::Text: {
      // Numbers become decimal text: integers exactly, other doubles through std::to_string with
      // six decimals, so 2.5 becomes 2.500000.
      std::string text = v.kind == Value::Kind::Text ? v.text : std::string();
      if (v.kind != Value::Kind::Text) {
        std::int64_t i;
        double x;
        if (ParseInt(v, &i)) text = std::to_string(i);
        else if (ParseDouble(v, &x)) text = std::to_string(x);
        else return KindError(c);
      }
      std::u16string u = Utf8ToUtf16(text);
      // The column length counts bytes, two per UTF-16 unit, and is checked before any
      // compression: length 100 allows 50 units.
      if (u.size() * 2 > c.length) {
        return Status::InvalidArgument("the text is longer than column " + c.name + " allows (" +
                                       std::to_string(c.length / 2) + " characters)");
      }
      d = EncodeJetText(u, c.IsCompressedUnicode());
      return Status::Ok();
    }
    case ColumnType::Binary:
      if (v.kind != Value::Kind::Bytes) return KindError(c);
      if (v.bytes.size() > c.length) return Status::InvalidArgument("the value is longer than column " + c.name + " allows");
      d = v.bytes;
      return Status::Ok();
    default:
      return Status::Unsupported("writing column type " + std::to_string(c.raw_type));
  }
}

// Fields come in the order of def.columns. The column count is the larger of max_columns and the
// highest column number plus one; the fixed area ends at the last non-Boolean fixed field.
Status EncodeRow(const TableDef& def, const std::vector<FieldBytes>& fields, Bytes* out) {
  if (fields.size() != def.columns.size()) return Status::InvalidArgument("one field per column is needed");
  std::uint32_t cols = def.max_columns;
  std::uint32_t fixed_len = 0;
  std::uint32_t var_count = def.var_columns;
  for (const ColumnDef& c : def.columns) {
    cols = std::max<std::uint32_t>(cols, c.number + 1u);
    if (c.IsFixed()) {
      if (c.type != ColumnType::Boolean) fixed_len = std::max<std::uint32_t>(fixed_len, c.fixed_offset + c.length);
    } else {
      var_count = std::max<std::uint32_t>(var_count, c.var_index + 1u);
    }
  }
  // One null-mask bit per column counted, by column number: 10 columns take 2 bytes.
  std::uint32_t mask_len = (cols + 7) / 8;
  Bytes row(2 + fixed_len, 0);
  PutLe16(row.data(), static_cast<std::uint16_t>(cols));
  std::vector<std::uint8_t> mask(mask_len, 0);
  std::vector<const Bytes*> var_data(var_count, nullptr);
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    const ColumnDef& c = def.columns[i];
    const FieldBytes& f = fields[i];
    // For Booleans the mask bit is the value itself; for other columns it is set when the field is
    // present.
    bool bit = c.type == ColumnType::Boolean ? f.bit : !f.null;
    if (bit) mask[c.number / 8] |= static_cast<std::uint8_t>(1u << (c.number % 8));
    if (f.null || c.type == ColumnType::Boolean) continue;
    if (c.IsFixed()) {
      if (f.data.size() != c.length) return Status::InvalidArgument("a fixed-length field of the wrong size");
      std::memcpy(row.data() + 2 + c.fixed_offset, f.data.data(), f.data.size());
    } else {
      var_data[c.var_index] = &f.data;
    }
  }
  std::vector<std::uint16_t> offsets;
  if (var_count > 0) {
    // Each variable column's offset is the row length before its data, counted from the row's
    // start. An absent field adds nothing, so its offset equals the next one.
    for (std::uint32_t k = 0; k < var_count; ++k) {
      offsets.push_back(static_cast<std::uint16_t>(row.size()));
      if (var_data[k]) row.insert(row.end(), var_data[k]->begin(), var_data[k]->end());
    }
    offsets.push_back(static_cast<std::uint16_t>(row.size()));  // end of the data
    if (row.size() > kPageSize) return Status::InvalidArgument("the row is larger than a page");
    // Offsets are appended last first, with the end offset leading, and are followed by the
    // variable column count.
    for (std::size_t k = offsets.size(); k-- > 0;) {
      row.push_back(static_cast<std::uint8_t>(offsets[k] & 0xFF));
      row.push_back(static_cast<std::uint8_t>(offsets[k] >> 8));
    }
    row.push_back(static_cast<std::uint8_t>(var_count & 0xFF));
    row.push_back(static_cast<std::uint8_t>(var_count >> 8));
  }
  row.insert(row.end(), mask.begin(), mask.end());
  // The whole row, mask included, must fit a data page's capacity less kRowOffsetSize.
  if (row.size() > kDataPageCapacity - kRowOffsetSize) return Status::InvalidArgument("the row is larger than a page");
  *out = std::move(row);
  return Status::Ok();
}

}  // namespace jet
