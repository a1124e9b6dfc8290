// Writing rows (layout in data_page.h) and the stored bytes of field values (layouts in field_codec.h).
#pragma once
#include <vector>

#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/value.h"

namespace jet {

// One field to store: null, a Boolean bit, or the bytes that go in the row (for Memo and OLE columns:
// the 12-byte long-value field).
struct FieldBytes {
  bool null = true;
  bool bit = false;
  Bytes data;
};

// The row bytes for one FieldBytes per column of def.columns.
Status EncodeRow(const TableDef& def, const std::vector<FieldBytes>& fields, Bytes* out);

// The stored bytes of a value for a column other than Memo/OLE. Text longer than the column allows
// and values of the wrong kind are refused.
Status EncodeFieldValue(const ColumnDef& column, const Value& value, FieldBytes* out);

}  // namespace jet
