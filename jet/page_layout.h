// Writing data pages (layout in data_page.h). A page is rewritten whole from its list of slots: the rows
// are packed from the end of the page in slot order, so slot numbers (and with them every row pointer
// that indexes and moved-row pointers hold) never change; a deleted slot keeps its number with no bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "jet/data_page.h"
#include "jet/pager.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

struct SlotContent {
  std::uint16_t flags = 0;  // 0, kRowDeleted, kRowMoved, kRowMovedHere
  Bytes bytes;
};

constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL" read as a little-endian number

// An empty data page owned by a table definition page (or kLongValueOwner).
void InitDataPage(Page* page, std::uint32_t owner);
Status ReadSlots(const Page& page, std::vector<SlotContent>* slots);
// Bytes the slots need (row table and rows).
std::size_t SlotsSize(const std::vector<SlotContent>& slots);
constexpr std::size_t kDataPageCapacity = kPageSize - kDataRowTable;
// The most rows the engine puts on one page (a row pointer's slot number has 8 bits).
constexpr std::size_t kMaxRowsPerPage = 255;
// Packs the slots into the page (header kept); false when they do not fit.
bool LayOutDataPage(Page* page, const std::vector<SlotContent>& slots);

}  // namespace jet
