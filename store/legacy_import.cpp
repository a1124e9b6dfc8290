#include "store/legacy_import.h"

#include <cstdint>
#include <utility>

#include "platform/bytes.h"
#include "platform/digest.h"
#include "platform/encrypted_file.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"

namespace store {
namespace {

// What a legacy data file holds in its first value.
constexpr std::int32_t kLegacyFileKind = 0x05595C00;
constexpr int kDigestChars = 32;

}  // namespace

// rj.数据 holds, in order: the file kind, the digest of the password it was sealed with, the digest of
// the payload, and the payload (a whole diary database). Every check is made, and the file closed,
// before rj.fdb is written; any failure leaves the fresh rj.fdb as it is and says nothing.
void ImportLegacyDataFile(const std::string& programFolder) {
  const std::string password = platform::LegacyFilePassword();
  platform::Bytes payload;
  {
    platform::EncryptedFileReader file;
    // Missing (the usual case), sealed otherwise or changed: there is nothing to import.
    if (!file.Open(LegacyDataFilePath(programFolder), password).ok()) return;
    const jet::Result<std::int32_t> kind = file.ReadInt32();
    if (!kind.ok() || *kind != kLegacyFileKind) return;
    const jet::Result<std::string> passwordDigest = file.ReadText(kDigestChars);
    if (!passwordDigest.ok() || *passwordDigest != platform::PasswordDigest(password)) return;
    const jet::Result<std::string> payloadDigest = file.ReadText(kDigestChars);
    jet::Result<platform::Bytes> block = file.ReadBlock();
    // A missing or empty payload is no database, even when the digest before it is that of no bytes: it
    // would leave an empty rj.fdb that is never made again and opens never.
    if (!payloadDigest.ok() || !block.ok() || block->empty() || platform::DigestBytesToHex(*block) != *payloadDigest)
      return;
    payload = std::move(block).value();
  }  // the file is closed and its decrypted values wiped here, before rj.fdb is written
  // The import is silent: a payload that cannot be written leaves the fresh rj.fdb whole (the write
  // replaces it atomically), which is the outcome of any other failed import.
  platform::WriteWholeFile(DiaryDatabasePath(programFolder), payload).IgnoreError();
}

}  // namespace store
