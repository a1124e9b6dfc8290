/*
 * Reads and writes data pages as lists of slots. ReadSlots turns a page's row table into rows with
 * their flags, and LayOutDataPage writes such a list back whole. SlotsSize gives the space a list
 * needs, so a caller can check it will fit before laying it out.
 */
#include "jet/page_layout.h"

#include <cstring>

#include "jet/bytes.h"
#include "jet/data_page.h"

namespace jet {

void InitDataPage(Page* page, std::uint32_t owner) {
  // Zeroing leaves the row count at 0, so the new page holds no rows.
  page->fill(0);
  (*page)[0] = kPageTypeData;
  (*page)[1] = 0x01;
  PutLe16(page->data() + kPageFreeSpaceOffset, static_cast<std::uint16_t>(kDataPageCapacity));
  PutLe32(page->data() + kPageOwnerOffset, owner);
}

Status ReadSlots(const Page& page, std::vector<SlotContent>* slots) {
  slots->clear();
  std::uint16_t n = 0;
  JET_RETURN_IF_ERROR(DataPageRowCount(page, &n));
  for (std::uint16_t i = 0; i < n; ++i) {
    RowSlot s;
    JET_RETURN_IF_ERROR(DataPageRow(page, i, &s));
    SlotContent c;
    // Flags come from the offset word's high bits; a deleted slot keeps its flags with no bytes.
    c.flags = Le16(page.data() + kDataRowTable + kRowOffsetSize * i) & kRowFlagsMask;
    if (!s.deleted) c.bytes.assign(page.data() + s.start, page.data() + s.end);
    slots->push_back(std::move(c));
  }
  return Status::Ok();
}

std::size_t SlotsSize(const std::vector<SlotContent>& slots) {
  std::size_t n = 0;
  for (const auto& s : slots) n += kRowOffsetSize + s.bytes.size();
  return n;
}

bool LayOutDataPage(Page* page, const std::vector<SlotContent>& slots) {
  std::size_t need = SlotsSize(slots);
  if (need > kDataPageCapacity) return false;
  // Clearing from the row count to the page's end leaves no bytes of earlier rows behind the new
  // ones.
  std::memset(page->data() + kDataRowCountOffset, 0, kPageSize - kDataRowCountOffset);
  PutLe16(page->data() + kPageFreeSpaceOffset, static_cast<std::uint16_t>(kDataPageCapacity - need));
  PutLe16(page->data() + kDataRowCountOffset, static_cast<std::uint16_t>(slots.size()));
  std::size_t end = kPageSize;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto& s = slots[i];
    // An empty slot gets the same start as the row before it; e.g. rows of 10 and 0 bytes both
    // start at kPageSize - 10.
    std::size_t start = end - s.bytes.size();
    if (!s.bytes.empty()) std::memcpy(page->data() + start, s.bytes.data(), s.bytes.size());
    // Offset and flags share one 16-bit word.
    PutLe16(page->data() + kDataRowTable + kRowOffsetSize * i, static_cast<std::uint16_t>(start | s.flags));
    end = start;
  }
  return true;
}

}  // namespace jet
