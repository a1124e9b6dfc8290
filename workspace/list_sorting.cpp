#include "workspace/list_sorting.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/dates.h"
#include "platform/text.h"

namespace workspace {
namespace {

constexpr double kTolerance = 1e-7;

// A key made ready for one mode once, so that the search compares without converting again: its number
// in the numeric and date modes, its GB18030 bytes (folded when case does not count) in the text mode.
struct PreparedKey {
  double number = 0;
  std::string bytes;
};

// The GB18030 bytes with the single-byte ASCII capitals made small; the bytes of a two- or four-byte
// character stay as they are (their second byte may look like an ASCII letter).
std::string FoldAsciiCase(std::string bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      if (b >= 'A' && b <= 'Z') bytes[i] = static_cast<char>(b - 'A' + 'a');
      ++i;
    } else if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      i += (second >= 0x30 && second <= 0x39) ? 4 : 2;
    } else {
      ++i;
    }
  }
  return bytes;
}

std::string SortBytes(std::string_view text, bool caseSensitive) {
  const platform::Bytes b = platform::ToBytes(text);
  std::string s(b.begin(), b.end());
  return caseSensitive ? s : FoldAsciiCase(std::move(s));
}

int CompareBytes(const std::string& a, const std::string& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

class KeyRules {
 public:
  KeyRules(SortMode mode, bool caseSensitive) : mode_(mode), caseSensitive_(caseSensitive) {}

  PreparedKey Prepare(std::string_view text) const {
    PreparedKey k;
    switch (mode_) {
      case SortMode::Numeric: k.number = platform::ToNumber(text); break;
      case SortMode::Date: k.number = platform::TextToDateTime(text); break;
      case SortMode::Text: k.bytes = SortBytes(text, caseSensitive_); break;
      case SortMode::Logical: break;
    }
    return k;
  }
  // The key goes after the last key so far: it is not below it.
  bool NotBelow(const PreparedKey& key, const PreparedKey& last) const {
    if (mode_ == SortMode::Text) return CompareBytes(key.bytes, last.bytes) >= 0;
    return key.number - last.number >= -kTolerance;
  }
  // The key goes before the first key so far: it is not above it.
  bool NotAbove(const PreparedKey& key, const PreparedKey& first) const {
    if (mode_ == SortMode::Text) return CompareBytes(key.bytes, first.bytes) <= 0;
    return key.number - first.number <= kTolerance;
  }
  // The search's step: 0 equal, below 0 the key is below the element, above 0 otherwise.
  int Step(const PreparedKey& key, const PreparedKey& element) const {
    if (mode_ == SortMode::Text) return CompareBytes(key.bytes, element.bytes);
    const double d = key.number - element.number;
    if (std::fabs(d) <= kTolerance) return 0;
    return d < -kTolerance ? -1 : 1;
  }

 private:
  SortMode mode_;
  bool caseSensitive_;
};

// The binary search over n sorted keys, element(i) giving the key at 1-based position i.
template <class Element>
int FindPosition(int n, const PreparedKey& key, const KeyRules& rules, const Element& element) {
  if (n == 0) return 1;
  if (rules.NotBelow(key, element(n))) return n + 1;
  if (rules.NotAbove(key, element(1))) return 1;
  int lo = 1, hi = n;
  while (lo < hi - 1) {
    const int mid = (lo + hi) / 2;
    const int step = rules.Step(key, element(mid));
    if (step == 0) {
      lo = mid;
      break;
    }
    if (step < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo + 1;
}

// The row numbers sorted so far, in their order: a list of short blocks, so that an insertion anywhere
// moves at most one block and a position is found by walking the blocks, not the rows.
class RowSequence {
 public:
  int size() const { return size_; }

  int At(int position) const {  // 1-based
    int p = position - 1;
    for (const auto& block : blocks_) {
      if (p < static_cast<int>(block.size())) return block[static_cast<std::size_t>(p)];
      p -= static_cast<int>(block.size());
    }
    return -1;
  }

  void Insert(int position, int row) {  // before the element at position; size + 1 appends
    ++size_;
    if (blocks_.empty()) {
      blocks_.push_back({row});
      return;
    }
    int p = position - 1;
    std::size_t b = 0;
    // Past every block but the last whose rows all lie before the position (a position at the seam of
    // two blocks goes to the end of the first).
    for (; b + 1 < blocks_.size() && p > static_cast<int>(blocks_[b].size()); ++b) p -= static_cast<int>(blocks_[b].size());
    auto& block = blocks_[b];
    block.insert(block.begin() + std::min<std::ptrdiff_t>(p, static_cast<std::ptrdiff_t>(block.size())), row);
    if (block.size() >= kSplitAt) {
      std::vector<int> upper(block.begin() + kSplitAt / 2, block.end());
      block.resize(kSplitAt / 2);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
    }
  }

  std::vector<int> ToVector() const {
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(size_));
    for (const auto& block : blocks_) out.insert(out.end(), block.begin(), block.end());
    return out;
  }

 private:
  static constexpr std::size_t kSplitAt = 1024;
  std::vector<std::vector<int>> blocks_;
  int size_ = 0;
};

std::string TrimSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

SortMode SortModeFromNumber(int mode) {
  return mode >= 0 && mode <= 3 ? static_cast<SortMode>(mode) : SortMode::Text;
}

int CompareTextsByCase(std::string_view key, std::string_view other, bool caseSensitive) {
  return CompareBytes(SortBytes(key, caseSensitive), SortBytes(other, caseSensitive));
}

int FindSortedInsertPosition(const std::vector<std::string>& sortedKeys, std::string_view key, SortMode mode,
                             bool caseSensitive) {
  const KeyRules rules(mode, caseSensitive);
  const PreparedKey k = rules.Prepare(key);
  PreparedKey element;
  return FindPosition(static_cast<int>(sortedKeys.size()), k, rules, [&](int i) -> const PreparedKey& {
    element = rules.Prepare(sortedKeys[static_cast<std::size_t>(i - 1)]);
    return element;
  });
}

std::vector<int> InsertionOrder(const std::vector<std::string>& keys, SortMode mode, bool caseSensitive) {
  RowSequence rows;
  if (mode == SortMode::Logical) {
    for (int r = 0; r < static_cast<int>(keys.size()); ++r) {
      rows.Insert(keys[static_cast<std::size_t>(r)] == "假" ? r + 1 : 1, r);
    }
    return rows.ToVector();
  }
  const KeyRules rules(mode, caseSensitive);
  std::vector<PreparedKey> prepared;
  prepared.reserve(keys.size());
  for (const std::string& k : keys) prepared.push_back(rules.Prepare(k));
  for (int r = 0; r < static_cast<int>(keys.size()); ++r) {
    const int p = FindPosition(rows.size(), prepared[static_cast<std::size_t>(r)], rules,
                               [&](int i) -> const PreparedKey& { return prepared[static_cast<std::size_t>(rows.At(i))]; });
    rows.Insert(p, r);
  }
  return rows.ToVector();
}

std::int64_t SortListBoxByColumn(platform::ListView& list, int column, SortMode mode, bool caseSensitive,
                                 SortDirection direction) {
  const auto start = std::chrono::steady_clock::now();

  // 0 stands for "no row selected", so a selected row must not carry it.
  std::int32_t saved = 0;
  if (const int current = list.CurrentRow(); current != -1) {
    if (list.ItemData(current) == 0) list.SetItemData(current, 1);
    saved = list.ItemData(current);
  }

  const std::vector<platform::ListRow>& rows = list.Rows();
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) keys.push_back(TrimSpaces(list.CellText(r, column)));
  std::vector<int> order = InsertionOrder(keys, mode, caseSensitive);
  if (direction == SortDirection::Descending) std::reverse(order.begin(), order.end());

  std::vector<platform::ListRow> sorted;
  sorted.reserve(order.size());
  for (int r : order) sorted.push_back(rows[static_cast<std::size_t>(r)]);
  list.RewriteRows(std::move(sorted));

  if (saved != 0) {
    for (int r = 0; r < list.RowCount(); ++r) {
      if (list.ItemData(r) == saved) {
        list.SetCurrentRow(r);
        list.EnsureRowVisible(r);
        break;
      }
    }
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace workspace
