#include "jet/long_value.h"

#include <unordered_set>

#include "jet/bytes.h"
#include "jet/data_page.h"

namespace jet {

Status ReadLongValue(Pager& pager, const std::uint8_t* field, std::size_t n, Bytes* out) {
  out->clear();
  if (n < kLongValueHeader) return Status::Corrupt("a long-value field is shorter than its header");
  std::uint32_t word = Le32(field);
  std::uint32_t length = word & kLongValueLengthMask;
  std::uint8_t kind = static_cast<std::uint8_t>((word >> 24) & 0xC0);
  std::uint32_t pointer = Le32(field + 4);
  if (length == 0) return Status::Ok();
  // No value can be larger than the file that holds it.
  if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(pager.page_count()) * kPageSize) {
    return Status::Corrupt("a long value claims more bytes than the file holds");
  }
  if (kind == kLongValueInline) {
    if (length > n - kLongValueHeader) return Status::Corrupt("an inline long value runs past its row");
    out->assign(field + kLongValueHeader, field + kLongValueHeader + length);
    return Status::Ok();
  }
  if (kind == kLongValueSingle) {
    PageRef page;
    RowSlot slot;
    JET_RETURN_IF_ERROR(ReadRowAt(pager, pointer, &page, &slot));
    if (length > static_cast<std::uint32_t>(slot.end - slot.start)) {
      return Status::Corrupt("a long value is longer than the row that holds it");
    }
    out->assign(page->data() + slot.start, page->data() + slot.start + length);
    return Status::Ok();
  }
  if (kind != kLongValueChain) return Status::Corrupt("unknown long-value kind");
  out->reserve(length);
  std::unordered_set<std::uint32_t> seen;
  while (out->size() < length) {
    if (pointer == 0) return Status::Corrupt("a long-value chain ends before the value does");
    if (!seen.insert(pointer).second) return Status::Corrupt("a long-value chain loops");
    PageRef page;
    RowSlot slot;
    JET_RETURN_IF_ERROR(ReadRowAt(pager, pointer, &page, &slot));
    std::size_t row_len = slot.end - slot.start;
    if (row_len <= 4) return Status::Corrupt("a long-value chain row holds no data");
    const std::uint8_t* row = page->data() + slot.start;
    pointer = Le32(row);
    std::size_t take = std::min<std::size_t>(row_len - 4, length - out->size());
    out->insert(out->end(), row + 4, row + 4 + take);
  }
  return Status::Ok();
}

}  // namespace jet
