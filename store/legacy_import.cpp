#include "store/legacy_import.h"

#include <cstdint>
#include <optional>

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
  const int option = platform::GetFileCipherOption(3);
  const platform::FileNumber f =
      platform::OpenEncryptedFile(LegacyDataFilePath(programFolder), platform::kOpenForReading, password, option);
  if (f == 0) return;

  std::int32_t kind = 0;
  platform::ReadStoredData(f, kind);
  if (kind != kLegacyFileKind) {
    platform::CloseFileNumber(f);
    return;
  }
  const std::string passwordDigest = platform::ReadTextChars(f, kDigestChars).value_or(std::string());
  if (passwordDigest != platform::PasswordDigest(password)) {
    platform::CloseFileNumber(f);
    return;
  }
  const std::string payloadDigest = platform::ReadTextChars(f, kDigestChars).value_or(std::string());
  platform::Bytes payload;
  // A missing or empty payload is no database, even when the digest before it is that of no bytes: it
  // would leave an empty rj.fdb that is never made again and opens never.
  const bool hasPayload = platform::ReadStoredData(f, payload) && !payload.empty();
  if (!hasPayload || platform::DigestBytesToHex(payload) != payloadDigest) {
    platform::CloseFileNumber(f);
    return;
  }
  platform::CloseFileNumber(f);
  // The import is silent: a payload that cannot be written leaves the fresh rj.fdb whole (the write
  // replaces it atomically), which is the outcome of any other failed import.
  platform::WriteWholeFile(DiaryDatabasePath(programFolder), payload).IgnoreError();
}

}  // namespace store
