// Page 0, the database definition page. Layout (Jet 4, 4096-byte pages):
//   0x00  4  00 01 00 00            0x04 12  "Standard Jet" (then " DB\0"); ACE files say "Standard ACE"
//   0x14  1  version: 0 Jet 3, 1 Jet 4, 2 and later ACE
//   0x18 128 RC4-scrambled with the fixed key C7 DA 39 6B (the bytes of 0x6B39DAC7, little-endian); inside:
//        0x3C 2 code page, 0x3E 4 database key (non-zero: every other page is RC4-scrambled too),
//        0x42 40 database password, UCS-2, XOR-masked with the integer part of the creation date
//             repeated over its four bytes, 0x6E 4 default sort order (locale, version),
//        0x72 8 creation date (OLE day count, double)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

constexpr std::size_t kPageSize = 4096;

struct HeaderInfo {
  std::uint8_t version = 0;
  std::uint16_t code_page = 0;
  std::uint32_t database_key = 0;
  std::uint16_t sort_order = 0;     // locale id of the default collation (1033 General, 2052 Chinese PRC)
  std::uint16_t sort_version = 0;
  double creation_date = 0;         // OLE day count
  std::u16string password;          // empty: the file has no database password
};

// Checks the signature and version of a raw page 0 and decodes it: `page` (kPageSize bytes) is
// descrambled in place and its fields are returned in `info`.
Status DecodeHeaderPage(std::uint8_t* page, HeaderInfo* info);
// Scrambles a decoded page 0 for writing (the inverse of DecodeHeaderPage's descrambling).
void EncodeHeaderPage(std::uint8_t* page);
// Compares the password a caller gives (UTF-8) with the file's; a file without one accepts any.
Status CheckPassword(const HeaderInfo& info, std::string_view password);
// Writes `password` (at most 20 characters) masked with the creation date into a decoded page 0.
Status StorePassword(std::uint8_t* page, std::string_view password);

}  // namespace jet
