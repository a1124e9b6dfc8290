#include "jet/pager.h"

#include "jet/bytes.h"
#include "jet/rc4.h"

namespace jet {

Status Pager::Open(std::unique_ptr<FileAccess> file, std::unique_ptr<Pager>* out) {
  std::unique_ptr<Pager> p(new Pager(std::move(file)));
  std::uint64_t size = p->file_->Size();
  if (size < 16) return Status::NotJet("the file is too short to be a Jet database");
  std::uint8_t head[16];
  JET_RETURN_IF_ERROR(p->file_->Read(0, head, 16));
  auto page0 = std::make_shared<Page>();
  if (size < kPageSize) {
    // Enough to tell a foreign file from a truncated database.
    page0->fill(0);
    JET_RETURN_IF_ERROR(p->file_->Read(0, page0->data(), static_cast<std::size_t>(size)));
    HeaderInfo ignored;
    Status st = DecodeHeaderPage(page0->data(), &ignored);
    if (!st.ok()) return st;
    return Status::Corrupt("the file is truncated: shorter than one page");
  }
  JET_RETURN_IF_ERROR(p->file_->Read(0, page0->data(), kPageSize));
  JET_RETURN_IF_ERROR(DecodeHeaderPage(page0->data(), &p->header_));
  std::uint64_t pages = size / kPageSize;
  if (pages > 0xFFFFFFu) return Status::Unsupported("the file is larger than the format allows");
  p->page_count_ = static_cast<std::uint32_t>(pages);
  p->cache_[0] = std::move(page0);
  *out = std::move(p);
  return Status::Ok();
}

Status Pager::Get(std::uint32_t pgno, PageRef* out) {
  auto it = cache_.find(pgno);
  if (it != cache_.end()) {
    *out = it->second;
    return Status::Ok();
  }
  if (pgno >= page_count_) {
    return Status::Corrupt("page " + std::to_string(pgno) + " is past the end of the file (" +
                           std::to_string(page_count_) + " pages)");
  }
  if (cache_.size() >= kCacheLimit) Evict();
  auto page = std::make_shared<Page>();
  JET_RETURN_IF_ERROR(file_->Read(static_cast<std::uint64_t>(pgno) * kPageSize, page->data(), kPageSize));
  if (header_.database_key != 0 && pgno != 0) {
    std::uint8_t key[4];
    PutLe32(key, pgno ^ header_.database_key);
    Rc4Apply(key, 4, page->data(), kPageSize);
  }
  cache_[pgno] = page;
  *out = std::move(page);
  return Status::Ok();
}

void Pager::ClearCache() {
  auto page0 = cache_[0];
  cache_.clear();
  if (page0) cache_[0] = std::move(page0);
}

void Pager::Evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first != 0 && it->second.use_count() == 1) {
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace jet
