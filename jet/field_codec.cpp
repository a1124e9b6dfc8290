/*
 * Turns stored Jet field bytes into Values. DecodeField switches on the column type and reads
 * fixed-width numbers little-endian once NeedSize confirms the field is long enough. Memo and OLE
 * fields go to the long-value readers, which read through the pager. Currency and Decimal become
 * exact decimal text through ScaledIntegerText, GUIDs become braced hex text, and DateTimeText
 * separately formats a day count as date and time text.
 */
#include "jet/field_codec.h"

#include <cmath>
#include <cstring>

#include "jet/bytes.h"
#include "jet/long_value.h"
#include "jet/ucs2.h"

namespace jet {
namespace {

Status NeedSize(const FieldRef& f, std::uint32_t n) {
  // A longer field passes; only the first n bytes are read.
  if (f.size < n) return Status::Corrupt("a fixed-length field is shorter than its type");
  return Status::Ok();
}

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void CivilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
  // Counts in eras of 400 years with each year begun in March, so the leap day falls last. The
  // month is then renumbered from January, and the year is raised by one for January and February.
  z += 719468;
  // Rounds the era down for negative counts, so days before an era's start land in the era before
  // it.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yy + (*m <= 2);
}

}  // namespace

// Example: magnitude 12345 with scale 4 gives digits 12345, whole part 1 and fraction 2345, so
// -1.2345 when negative. A magnitude of 50000 gives 5 once the trailing zeros drop.
std::string ScaledIntegerText(bool negative, unsigned __int128 magnitude, unsigned scale) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  while (digits.size() <= scale) digits.insert(digits.begin(), '0');
  std::string whole = digits.substr(0, digits.size() - scale);
  std::string frac = digits.substr(digits.size() - scale);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = whole;
  if (!frac.empty()) out += "." + frac;
  // A zero result never gets a minus sign.
  if (negative && out != "0") out.insert(out.begin(), '-');
  return out;
}

std::string DateTimeText(double days) {
  // Non-finite or far-out values give the text invalid. The bound keeps days times 86400 well
  // within the range llround can return.
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return "invalid";
  std::int64_t secs = std::llround(days * 86400.0);
  // Rounds down, so the time of day is never negative. For example, -0.25 days is -21600 seconds,
  // which gives day -1 and time 64800, that is 18:00:00 on the day before.
  std::int64_t day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t tod = secs - day * 86400;
  std::int64_t y;
  unsigned m, d;
  // The day count is shifted onto the days-since-1970 numbering that CivilFromDays takes.
  CivilFromDays(day - 25569, &y, &m, &d);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(tod / 3600), static_cast<long long>(tod / 60 % 60),
                static_cast<long long>(tod % 60));
  return buf;
}

std::string GuidText(const std::uint8_t* p) {
  char buf[40];
  // The first three groups are read little-endian, and the last eight bytes are printed in stored
  // order.
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Le32(p), Le16(p + 4),
                Le16(p + 6), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
  return buf;
}

Status DecodeField(Pager& pager, const ColumnDef& column, const FieldRef& f, Value* out) {
  // Boolean comes first because its value is the bit itself, so a Boolean is never null.
  if (column.type == ColumnType::Boolean) {
    *out = Value::FromBool(f.bit);
    return Status::Ok();
  }
  if (f.null) {
    *out = Value::Null();
    return Status::Ok();
  }
  const std::uint8_t* p = f.data;
  switch (column.type) {
    case ColumnType::Byte:
      JET_RETURN_IF_ERROR(NeedSize(f, 1));
      *out = Value::FromInt(p[0]);
      return Status::Ok();
    case ColumnType::Integer:
      JET_RETURN_IF_ERROR(NeedSize(f, 2));
      *out = Value::FromInt(static_cast<std::int16_t>(Le16(p)));
      return Status::Ok();
    case ColumnType::Long:
      JET_RETURN_IF_ERROR(NeedSize(f, 4));
      *out = Value::FromInt(static_cast<std::int32_t>(Le32(p)));
      return Status::Ok();
    case ColumnType::Single: {
      JET_RETURN_IF_ERROR(NeedSize(f, 4));
      float v;
      std::memcpy(&v, p, 4);
      *out = Value::FromDouble(v);
      return Status::Ok();
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
      JET_RETURN_IF_ERROR(NeedSize(f, 8));
      double v;
      std::memcpy(&v, p, 8);
      *out = column.type == ColumnType::Double ? Value::FromDouble(v) : Value::FromDateTime(v);
      return Status::Ok();
    }
    case ColumnType::Currency: {
      JET_RETURN_IF_ERROR(NeedSize(f, 8));
      auto v = static_cast<std::int64_t>(Le64(p));
      bool neg = v < 0;
      // Negated in 128 bits, so even INT64_MIN has a magnitude.
      unsigned __int128 mag = neg ? static_cast<unsigned __int128>(-(static_cast<__int128>(v)))
                                  : static_cast<unsigned __int128>(v);
      // Scale 4, so a stored 12345 reads as 1.2345.
      Value x = Value::FromText(ScaledIntegerText(neg, mag, 4));
      x.kind = Value::Kind::Currency;
      *out = std::move(x);
      return Status::Ok();
    }
    case ColumnType::Decimal: {
      JET_RETURN_IF_ERROR(NeedSize(f, 17));
      unsigned __int128 mag = 0;
      // Byte 0 holds the sign in its top bit. The four little-endian 32-bit words that follow are
      // combined with the first as the most significant.
      for (int w = 0; w < 4; ++w) mag = (mag << 32) | Le32(p + 1 + 4 * w);
      // The scale is capped at 38.
      Value x = Value::FromText(ScaledIntegerText((p[0] & 0x80) != 0, mag, column.scale > 38 ? 38 : column.scale));
      x.kind = Value::Kind::Decimal;
      *out = std::move(x);
      return Status::Ok();
    }
    case ColumnType::Guid: {
      JET_RETURN_IF_ERROR(NeedSize(f, 16));
      Value x = Value::FromText(GuidText(p));
      x.kind = Value::Kind::Guid;
      *out = std::move(x);
      return Status::Ok();
    }
    case ColumnType::Text:
      *out = Value::FromText(DecodeJetText(p, f.size));
      return Status::Ok();
    case ColumnType::Binary:
      *out = Value::FromBytes(Bytes(p, p + f.size));
      return Status::Ok();
    case ColumnType::Memo: {
      std::string text;
      // The field holds a reference that ReadLongText resolves through the pager.
      JET_RETURN_IF_ERROR(ReadLongText(pager, p, f.size, &text));
      *out = Value::FromText(std::move(text));
      return Status::Ok();
    }
    case ColumnType::Ole: {
      Bytes raw;
      JET_RETURN_IF_ERROR(ReadLongValue(pager, p, f.size, &raw));
      *out = Value::FromBytes(std::move(raw));
      return Status::Ok();
    }
    default:
      *out = Value::FromBytes(Bytes(p, p + f.size));
      return Status::Ok();
  }
}

}  // namespace jet
