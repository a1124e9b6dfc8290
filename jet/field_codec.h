// Field values: from the bytes a row holds for a column to a Value, and the text forms of the kinds
// that have no native C++ type (currency, decimal, GUID, date/time).
//   Byte 1, Integer 2, Long 4 (signed, little-endian), Single 4 / Double 8 (IEEE), Date/Time 8 (double:
//   days since 1899-12-30, fraction = time of day), Currency 8 (signed integer in units of 1/10000),
//   GUID 16 (first three groups little-endian), Decimal 17 (byte 0: sign 0x80; then four 32-bit
//   little-endian words, most significant first; scale from the column), Text and Memo stored text,
//   Binary and OLE bytes.
#pragma once
#include <cstdint>
#include <string>

#include "jet/data_page.h"
#include "jet/pager.h"
#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/value.h"

namespace jet {

Status DecodeField(Pager& pager, const ColumnDef& column, const FieldRef& field, Value* out);

// "-12.34": a scaled integer as decimal text without trailing zeros after the point.
std::string ScaledIntegerText(bool negative, unsigned __int128 magnitude, unsigned scale);
// "YYYY-MM-DDTHH:MM:SS" of an OLE day count (rounded to the second).
std::string DateTimeText(double days);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of 16 stored bytes.
std::string GuidText(const std::uint8_t* p);

}  // namespace jet
