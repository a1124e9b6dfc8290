// Values of Jet columns as the engine hands them out and takes them in, and the column type codes that
// the Jet 4 format stores in its table definitions.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jet {

using Bytes = std::vector<std::uint8_t>;

// Column type codes as stored in a Jet 4 table definition.
enum class ColumnType : std::uint8_t {
  Boolean = 0x01,
  Byte = 0x02,
  Integer = 0x03,   // 16-bit
  Long = 0x04,      // 32-bit
  Currency = 0x05,  // 64-bit, scaled by 10^4
  Single = 0x06,
  Double = 0x07,
  DateTime = 0x08,  // OLE-automation day count (double)
  Binary = 0x09,    // up to 255 bytes
  Text = 0x0A,      // up to 255 characters, UCS-2 on disk
  Ole = 0x0B,       // long binary value
  Memo = 0x0C,      // long text value
  Guid = 0x0F,
  Decimal = 0x10,   // 17 bytes: precision, scale, sign, 128-bit magnitude
};

// A column value. Text is UTF-8. Currency and Decimal are exact decimal texts ("12.3400" -> "12.34",
// see the reader), Guid the usual "{XXXXXXXX-XXXX-...}" text; both kinds are held as Text with their
// own kind tag so that callers can tell them apart.
struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Int, Double, DateTime, Text, Bytes, Currency, Decimal, Guid };
  Kind kind = Kind::Null;
  bool b = false;
  std::int64_t i = 0;
  double d = 0;      // Double, DateTime (OLE day count)
  std::string text;  // Text, Currency, Decimal, Guid
  Bytes bytes;       // Bytes

  static Value Null() { return {}; }
  static Value FromBool(bool v) { Value x; x.kind = Kind::Bool; x.b = v; return x; }
  static Value FromInt(std::int64_t v) { Value x; x.kind = Kind::Int; x.i = v; return x; }
  static Value FromDouble(double v) { Value x; x.kind = Kind::Double; x.d = v; return x; }
  static Value FromDateTime(double v) { Value x; x.kind = Kind::DateTime; x.d = v; return x; }
  static Value FromText(std::string v) { Value x; x.kind = Kind::Text; x.text = std::move(v); return x; }
  static Value FromBytes(Bytes v) { Value x; x.kind = Kind::Bytes; x.bytes = std::move(v); return x; }
  bool IsNull() const { return kind == Kind::Null; }
};

}  // namespace jet
