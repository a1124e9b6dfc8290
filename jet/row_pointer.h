// Row pointers: where a row lives, as a data page and a slot in that page's row table. On disk a row
// pointer is the number page << 8 | slot, so page numbers have 24 bits and a page at most 256 slots (the
// engine fills a page to 255). Table definitions (usage maps), long-value fields, chain rows and moved
// rows hold that number as 4 bytes little-endian; index entries hold it big-endian (3 bytes page, 1 byte
// slot), so that entries with equal keys sort by page, then slot. Zero names no row (page 0 holds none).
#pragma once
#include <cstdint>

#include "jet/bytes.h"

namespace jet {

struct RowPointer {
  static constexpr unsigned kSlotBits = 8;
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr int kEncodedLength = 4;  // bytes

  std::uint32_t page = 0;
  std::uint16_t slot = 0;

  // From and to the 32-bit form.
  static constexpr RowPointer Decode(std::uint32_t stored) {
    return RowPointer{stored >> kSlotBits, static_cast<std::uint16_t>(stored & kSlotMask)};
  }
  constexpr std::uint32_t Encode() const { return (page << kSlotBits) | slot; }

  // The 4 little-endian bytes at `p` (the form outside indexes).
  static RowPointer DecodeFrom(const std::uint8_t* p) { return Decode(Le32(p)); }
  void EncodeTo(std::uint8_t* p) const { PutLe32(p, Encode()); }
  // The 4 big-endian bytes at `p` (the form in an index entry).
  static RowPointer DecodeFromIndexEntry(const std::uint8_t* p) { return Decode(Be32(p)); }
  void EncodeToIndexEntry(std::uint8_t* p) const { PutBe32(p, Encode()); }

  bool operator==(const RowPointer&) const = default;
};

}  // namespace jet
