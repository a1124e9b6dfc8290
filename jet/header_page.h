// Page 0, the database definition page. Layout (Jet 4, 4096-byte pages):
//   0x00  4  00 01 00 00            0x04 12  "Standard Jet" (then " DB\0"); ACE files say "Standard ACE"
//   0x14  1  version: 0 Jet 3, 1 Jet 4, 2 and later ACE
//   0x18 128 RC4-scrambled with the fixed key C7 DA 39 6B (the bytes of 0x6B39DAC7, little-endian); inside:
//        0x3C 2 code page, 0x3E 4 database key (non-zero: every other page is RC4-scrambled too),
//        0x42 40 database password, UCS-2, XOR-masked with the integer part of the creation date
//             repeated over its four bytes, 0x6E 4 default sort order (locale, version),
//        0x72 8 creation date (OLE day count, double)
//   0x0C00 4 the commit counter, 0x0C04 4 the commit tag (this engine's commit stamp; see below)
//
// The commit counter: every change a connection makes to the file's pages under the exclusive lock (a
// commit, a journal played back) adds one to it before the lock is let go, so a connection can keep its
// page cache from one statement to the next exactly while the counter (with the file's length and its
// first 16 bytes, which a header write changes alone) stay as it saw them. It lives in page 0 where every reader of the format looks at nothing: Access,
// Jackcess, mdbtools and mdb-reader read page 0 only up to 0x98 (signature, version, the scrambled block
// with code page, database key, password, sort order and creation date); Access's own files carry
// version text at 0x98 and a table at 0xE00 to the page's end, and zeros between, which is where the
// counter goes. A file Access wrote reads as counter zero.
//
// The commit tag beside it (0x0C04, in the same run of zeros) is a hash each commit makes of the tag
// before it and of the pages it writes, and writes with the counter, never zero: counter and tag
// together - the commit stamp - name the commit that left the file as it is, and (but for one chance in
// four billion) no other that left different bytes. The rollback journal of a commit carries the stamp the file
// had before it and the one it gets (journal.h): a journal is played back only beside a file whose
// stamp is one of the two, and a connection sees a file copied over its own (same counter, same length)
// by the tag. A file Access wrote reads as tag zero.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jet/file.h"
#include "jet/status.h"

namespace jet {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kCommitCounterOffset = 0x0C00;
constexpr std::size_t kCommitTagOffset = 0x0C04;

// The commit counter and the commit tag, as page 0 holds them.
struct CommitStamp {
  std::uint32_t counter = 0;
  std::uint32_t tag = 0;
  bool operator==(const CommitStamp&) const = default;
};

// The first 16 bytes of a file: the Jet signature, or what a program puts in its place while the file
// is at rest (see Database::Probe).
using HeaderBytes = std::array<std::uint8_t, 16>;
inline constexpr HeaderBytes kJetSignature = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n',
                                              'd',  'a',  'r',  'd',  ' ', 'J', 'e', 't'};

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

// The commit counter as the file holds it now (zero for a file too short to hold it).
Status ReadCommitCounter(FileAccess& file, std::uint32_t* counter);
// The commit stamp as the file holds it now (zeros for a file too short to hold it).
Status ReadCommitStamp(FileAccess& file, CommitStamp* stamp);
// Writes the commit stamp (eight bytes at 0x0C00); a file too short to hold it is left alone. The caller
// holds the exclusive lock.
Status WriteCommitStamp(FileAccess& file, const CommitStamp& stamp);
// Adds one to the commit counter; a file too short to hold it is left alone. The caller holds the
// exclusive lock.
Status BumpCommitCounter(FileAccess& file);

}  // namespace jet
