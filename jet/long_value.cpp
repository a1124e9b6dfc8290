#include "jet/long_value.h"

#include <optional>
#include <unordered_set>

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/row_pointer.h"
#include "jet/ucs2.h"

namespace jet {

namespace {

// Hands the pieces of a long value, in order, to `piece(bytes, n)`, straight from the pages that hold
// them; `length` receives the value's size before the first piece.
template <class Piece>
Status VisitLongValue(Pager& pager, const std::uint8_t* field, std::size_t n, std::uint32_t* length_out, Piece piece) {
  if (n < kLongValueHeader) return Status::Corrupt("a long-value field is shorter than its header");
  std::uint32_t word = Le32(field);
  std::uint32_t length = word & kLongValueLengthMask;
  std::uint8_t kind = LongValueKind(word);
  std::uint32_t pointer = Le32(field + kLongValuePointerOffset);
  *length_out = 0;
  if (length == 0) return Status::Ok();
  // No value can be larger than the file that holds it.
  if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(pager.page_count()) * kPageSize) {
    return Status::Corrupt("a long value claims more bytes than the file holds");
  }
  if (kind == kLongValueInline) {
    if (length > n - kLongValueHeader) return Status::Corrupt("an inline long value runs past its row");
    *length_out = length;
    piece(field + kLongValueHeader, length);
    return Status::Ok();
  }
  if (kind == kLongValueSingle) {
    PageRef page;
    RowSlot slot;
    JET_RETURN_IF_ERROR(ReadRowAt(pager, pointer, &page, &slot));
    if (length > static_cast<std::uint32_t>(slot.end - slot.start)) {
      return Status::Corrupt("a long value is longer than the row that holds it");
    }
    *length_out = length;
    piece(page->data() + slot.start, length);
    return Status::Ok();
  }
  if (kind != kLongValueChain) return Status::Corrupt("unknown long-value kind");
  *length_out = length;
  std::size_t done = 0;
  std::unordered_set<std::uint32_t> seen;
  while (done < length) {
    if (pointer == 0) return Status::Corrupt("a long-value chain ends before the value does");
    if (!seen.insert(pointer).second) return Status::Corrupt("a long-value chain loops");
    PageRef page;
    RowSlot slot;
    JET_RETURN_IF_ERROR(ReadRowAt(pager, pointer, &page, &slot));
    std::size_t row_len = slot.end - slot.start;
    if (row_len <= RowPointer::kEncodedLength) return Status::Corrupt("a long-value chain row holds no data");
    const std::uint8_t* row = page->data() + slot.start;
    pointer = Le32(row);
    std::size_t take = std::min<std::size_t>(row_len - RowPointer::kEncodedLength, length - done);
    piece(row + RowPointer::kEncodedLength, take);
    done += take;
  }
  return Status::Ok();
}

}  // namespace

Status ReadLongValue(Pager& pager, const std::uint8_t* field, std::size_t n, Bytes* out) {
  out->clear();
  std::uint32_t length = 0;
  return VisitLongValue(pager, field, n, &length, [&](const std::uint8_t* p, std::size_t k) {
    if (out->empty()) out->reserve(length);
    out->insert(out->end(), p, p + k);
  });
}

Status ReadLongText(Pager& pager, const std::uint8_t* field, std::size_t n, std::string* out) {
  out->clear();
  std::uint32_t length = 0;
  JetTextDecoder* decoder = nullptr;
  std::optional<JetTextDecoder> d;
  Status st = VisitLongValue(pager, field, n, &length, [&](const std::uint8_t* p, std::size_t k) {
    if (decoder == nullptr) decoder = &d.emplace(out, length);
    decoder->Feed(p, k);
  });
  if (!st.ok()) {
    out->clear();
    return st;
  }
  if (decoder != nullptr) decoder->Finish();
  return Status::Ok();
}

}  // namespace jet

#include "jet/check.h"
#include "jet/page_layout.h"

namespace jet {
namespace {

// What a chain row holds of the value: a page less the row's slot and its pointer to the next row.
constexpr std::size_t kChainPiece = kDataPageCapacity - kRowOffsetSize - RowPointer::kEncodedLength;

// Puts one row on a long-value page: the last page of the file when it is one with room, else a new one.
Status PlaceLongValueRow(Pager& pager, Bytes row, std::uint32_t* pointer) {
  std::uint32_t last = pager.page_count() - 1;
  PageRef ref;
  JET_RETURN_IF_ERROR(pager.Get(last, &ref));
  std::vector<SlotContent> slots;
  // Only a page without deleted slots: some readers take a row's end from the previous slot's offset
  // without masking its flags.
  bool clean = (*ref)[0] == kPageTypeData && PageOwner(*ref) == kLongValueOwner && ReadSlots(*ref, &slots).ok();
  if ((*ref)[0] == kPageTypeData && PageOwner(*ref) == kLongValueOwner) {
    // A long-value page whose layout contradicts itself is never written into: its row table or its
    // free-space count may name bytes that belong to other values.
    std::string fault;
    JET_RETURN_IF_ERROR(CheckDataPage(*ref, pager.page_count(), &fault));
    if (!fault.empty()) return Status::Corrupt("long-value page " + std::to_string(last) + " is damaged: " + fault);
  }
  for (const SlotContent& s : slots) clean = clean && s.flags == 0;
  // Reuse an emptied row when there is one.
  if (clean) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (!slots[i].bytes.empty() || SlotsSize(slots) + row.size() > kDataPageCapacity) continue;
      Page* p;
      JET_RETURN_IF_ERROR(pager.Write(last, &p));
      slots[i].bytes = std::move(row);
      LayOutDataPage(p, slots);
      *pointer = RowPointer{last, static_cast<std::uint16_t>(i)}.Encode();
      return Status::Ok();
    }
  }
  if (clean && slots.size() < kMaxRowsPerPage && SlotsSize(slots) + kRowOffsetSize + row.size() <= kDataPageCapacity) {
    Page* p;
    JET_RETURN_IF_ERROR(pager.Write(last, &p));
    slots.push_back({0, std::move(row)});
    LayOutDataPage(p, slots);
    *pointer = RowPointer{last, static_cast<std::uint16_t>(slots.size() - 1)}.Encode();
    return Status::Ok();
  }
  std::uint32_t pg;
  Page* p;
  JET_RETURN_IF_ERROR(pager.Allocate(&pg, &p));
  InitDataPage(p, kLongValueOwner);
  slots.clear();
  slots.push_back({0, std::move(row)});
  if (!LayOutDataPage(p, slots)) return Status::InvalidArgument("a long-value row larger than a page");
  *pointer = RowPointer{pg, 0}.Encode();
  return Status::Ok();
}

Status DeleteRowAt(Pager& pager, std::uint32_t pointer) {
  const RowPointer at = RowPointer::Decode(pointer);
  // Only a row of a whole long-value page is freed: a pointer into a table's page, or into a page
  // whose layout contradicts itself, would empty a row that holds something else.
  {
    PageRef ref;
    JET_RETURN_IF_ERROR(pager.Get(at.page, &ref));
    if ((*ref)[0] != kPageTypeData || PageOwner(*ref) != kLongValueOwner) {
      return Status::Corrupt("a long value names page " + std::to_string(at.page) + ", which is not a long-value page");
    }
    std::string fault;
    JET_RETURN_IF_ERROR(CheckDataPage(*ref, pager.page_count(), &fault));
    if (!fault.empty()) return Status::Corrupt("long-value page " + std::to_string(at.page) + " is damaged: " + fault);
  }
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(at.page, &p));
  std::vector<SlotContent> slots;
  JET_RETURN_IF_ERROR(ReadSlots(*p, &slots));
  std::size_t row = at.slot;
  if (row >= slots.size()) return Status::Corrupt("a long-value pointer names a missing row");
  // A freed long-value row becomes an empty row without flags rather than a deleted slot: readers that
  // find a row's end from the previous slot's offset without masking its flags (mdb-reader) would
  // otherwise misread every row after it. Nothing points to the empty row any more.
  slots[row] = SlotContent{0, {}};
  LayOutDataPage(p, slots);
  return Status::Ok();
}

}  // namespace

Status WriteLongValue(Pager& pager, std::span<const std::uint8_t> data, Bytes* field) {
  if (data.size() > kLongValueLengthMask) return Status::InvalidArgument("a long value larger than 1 GB");
  field->assign(kLongValueHeader, 0);
  std::uint32_t len = static_cast<std::uint32_t>(data.size());
  if (data.size() <= kLongValueInlineMax) {
    PutLe32(field->data(), LongValueWord(len, kLongValueInline));
    field->insert(field->end(), data.begin(), data.end());
    return Status::Ok();
  }
  std::uint32_t pointer = 0;
  if (data.size() <= kDataPageCapacity - kRowOffsetSize) {
    JET_RETURN_IF_ERROR(PlaceLongValueRow(pager, Bytes(data.begin(), data.end()), &pointer));
    PutLe32(field->data(), LongValueWord(len, kLongValueSingle));
  } else {
    // Last piece first, so that each piece knows the pointer to the next.
    std::size_t pieces = (data.size() + kChainPiece - 1) / kChainPiece;
    std::uint32_t next = 0;
    for (std::size_t k = pieces; k-- > 0;) {
      std::size_t at = k * kChainPiece;
      std::size_t n = std::min(kChainPiece, data.size() - at);
      Bytes row(RowPointer::kEncodedLength);
      PutLe32(row.data(), next);
      row.insert(row.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
      JET_RETURN_IF_ERROR(PlaceLongValueRow(pager, std::move(row), &next));
    }
    pointer = next;
    PutLe32(field->data(), LongValueWord(len, kLongValueChain));
  }
  PutLe32(field->data() + kLongValuePointerOffset, pointer);
  return Status::Ok();
}

Status FreeLongValue(Pager& pager, const std::uint8_t* field, std::size_t n) {
  if (n < kLongValueHeader) return Status::Corrupt("a long-value field is shorter than its header");
  std::uint32_t word = Le32(field);
  std::uint8_t kind = LongValueKind(word);
  std::uint32_t length = word & kLongValueLengthMask;
  std::uint32_t pointer = Le32(field + kLongValuePointerOffset);
  if (kind == kLongValueInline || length == 0) return Status::Ok();
  if (kind == kLongValueSingle) return DeleteRowAt(pager, pointer);
  std::unordered_set<std::uint32_t> seen;
  while (pointer != 0) {
    if (!seen.insert(pointer).second) return Status::Corrupt("a long-value chain loops");
    PageRef page;
    RowSlot slot;
    JET_RETURN_IF_ERROR(ReadRowAt(pager, pointer, &page, &slot));
    if (slot.end - slot.start < RowPointer::kEncodedLength) return Status::Corrupt("a long-value chain row holds no pointer");
    std::uint32_t next = Le32(page->data() + slot.start);
    JET_RETURN_IF_ERROR(DeleteRowAt(pager, pointer));
    pointer = next;
  }
  return Status::Ok();
}

}  // namespace jet
