// Long values: the 12-byte field that Memo and OLE columns keep in their row, and the value it points to.
//   0 4 length (low 30 bits) and where the value lives (top 2 bits of byte 3):
//       0x80 inline: the value follows the 12 bytes in the row
//       0x40 one row on a long-value page, named by the pointer at 4
//       0x00 a chain of rows on long-value pages; each row starts with the 4-byte pointer to the next
//            row (0 ends the chain), then a piece of the value
//   4 4 row pointer (row_pointer.h)          8 4 unused (0)
// Long-value pages are data pages whose owner field holds "LVAL".
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "jet/pager.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

constexpr std::size_t kLongValueHeader = 12;
constexpr std::uint8_t kLongValueInline = 0x80;
constexpr std::uint8_t kLongValueSingle = 0x40;
constexpr std::uint8_t kLongValueChain = 0x00;
constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;
// The field's first word: the length, and the kind in the top two bits.
constexpr std::uint8_t LongValueKind(std::uint32_t word) { return static_cast<std::uint8_t>((word >> 24) & 0xC0); }
constexpr std::uint32_t LongValueWord(std::uint32_t length, std::uint8_t kind) {
  return length | (static_cast<std::uint32_t>(kind) << 24);
}
enum : std::size_t { kLongValuePointerOffset = 4 };

// The bytes of a long value (as stored: text is still in its stored form).
Status ReadLongValue(Pager& pager, const std::uint8_t* field, std::size_t n, Bytes* out);
// A long text value (Memo) as UTF-8, decoded straight from the pages that hold it.
Status ReadLongText(Pager& pager, const std::uint8_t* field, std::size_t n, std::string* out);

}  // namespace jet

namespace jet {

// Values up to this size stay in the row.
constexpr std::size_t kLongValueInlineMax = 64;

// Stores a long value and returns the 12-byte field for the row: inline when small, else one row on a
// long-value page, else a chain of rows over as many pages as it needs. Needs an open write transaction.
// The data is read where it stands: a long value is copied only into the pages that store it.
Status WriteLongValue(Pager& pager, std::span<const std::uint8_t> data, Bytes* field);
// Deletes the long-value rows a field points to (nothing for inline values).
Status FreeLongValue(Pager& pager, const std::uint8_t* field, std::size_t n);

}  // namespace jet
