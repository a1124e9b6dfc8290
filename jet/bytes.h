// Little-endian (and index-key big-endian) integers inside byte buffers, with bounds checks that never
// read outside the buffer: an access out of range yields 0 and marks the view as bad, so a parser can
// read a whole structure and check once at the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jet {

inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}
inline std::uint32_t Be24(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
inline void PutLe16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xff; p[1] = v >> 8; }
inline void PutLe24(std::uint8_t* p, std::uint32_t v) { p[0] = v & 0xff; p[1] = (v >> 8) & 0xff; p[2] = (v >> 16) & 0xff; }
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = v & 0xff; p[1] = (v >> 8) & 0xff; p[2] = (v >> 16) & 0xff; p[3] = (v >> 24) & 0xff;
}
inline void PutBe24(std::uint8_t* p, std::uint32_t v) { p[0] = (v >> 16) & 0xff; p[1] = (v >> 8) & 0xff; p[2] = v & 0xff; }
inline void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = v >> 24; p[1] = (v >> 16) & 0xff; p[2] = (v >> 8) & 0xff; p[3] = v & 0xff;
}

// A checked view of a byte range.
class ByteView {
 public:
  ByteView() = default;
  ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool bad() const { return bad_; }
  bool Has(std::size_t off, std::size_t n) const { return off <= size_ && n <= size_ - off; }

  std::uint8_t U8(std::size_t off) { return Has(off, 1) ? data_[off] : Fail8(); }
  std::uint16_t U16(std::size_t off) { return Has(off, 2) ? Le16(data_ + off) : static_cast<std::uint16_t>(Fail8()); }
  std::uint32_t U32(std::size_t off) { return Has(off, 4) ? Le32(data_ + off) : Fail8(); }
  // A sub-range; out of range gives an empty view and marks this one bad.
  ByteView Sub(std::size_t off, std::size_t n) {
    if (!Has(off, n)) {
      bad_ = true;
      return ByteView();
    }
    return ByteView(data_ + off, n);
  }

 private:
  std::uint8_t Fail8() { bad_ = true; return 0; }
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool bad_ = false;
};

}  // namespace jet
