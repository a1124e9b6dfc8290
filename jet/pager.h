// The pager: the database file as an array of 4096-byte pages, with a page cache. Page 0 is kept
// decoded (its header descrambled); in files with a database key every other page is descrambled on
// read. Layers above see only decoded pages and never touch the file.
//
// The write side (next step) adds here: dirty pages, the rollback journal beside the file (old images
// written and synced before the file changes, a hot journal rolled back on open) and the write lock.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/status.h"

namespace jet {

using Page = std::array<std::uint8_t, kPageSize>;
using PageRef = std::shared_ptr<const Page>;

class Pager {
 public:
  // Takes the file, reads and checks page 0 (signature, version) and descrambles it.
  static Status Open(std::unique_ptr<FileAccess> file, std::unique_ptr<Pager>* out);

  const HeaderInfo& header() const { return header_; }
  std::uint32_t page_count() const { return page_count_; }
  // A page, decoded. Fails for page numbers past the end of the file.
  Status Get(std::uint32_t pgno, PageRef* out);
  // Drops every cached page (another connection may have changed the file).
  void ClearCache();
  std::size_t cached_pages() const { return cache_.size(); }

 private:
  explicit Pager(std::unique_ptr<FileAccess> file) : file_(std::move(file)) {}
  void Evict();

  std::unique_ptr<FileAccess> file_;
  HeaderInfo header_;
  std::uint32_t page_count_ = 0;
  std::unordered_map<std::uint32_t, std::shared_ptr<Page>> cache_;
  static constexpr std::size_t kCacheLimit = 4096;  // pages (16 MB)
};

}  // namespace jet
