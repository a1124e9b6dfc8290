// Import of the legacy data file rj.数据 over a freshly written rj.fdb, alone and as part of the
// login window's start.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"
#include "store/diary_store.h"
#include "store/legacy_import.h"
#include "support/encrypted_file_writer.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;
using testsupport::SealedValue;

// The value expected first in the sealed file; the "another file kind" case shows that kKind + 1
// is refused.
constexpr std::int32_t kKind = 0x05595C00;

// A diary database that differs from the template: one more user and one more entry, its first 16 bytes
// masked as a file copied while the program was not running.
const Bytes& Payload() {
  // Built once per test program by the static local and shared by every test. Failures of the
  // EXPECTs inside are reported in whichever test calls Payload first. The folder goes away when
  // the lambda returns, but the bytes read back are kept.
  static const Bytes payload = [] {
    testsupport::TempFolder folder;
    const std::string path = folder.file("rj.fdb");
    EXPECT_TRUE(platform::WriteWholeFile(path, store::DatabaseTemplate()).ok());
    {
      // The connection's lifetime ends with this inner block, before the header block is written
      // over and the file is read back.
      platform::DiaryConnection c;
      EXPECT_TRUE(c.Open(path, "admin", platform::DatabasePassword()).ok());
      EXPECT_TRUE(c.Execute("insert into 用户 (用户名, 密码) values (?, ?)",
                            {platform::DbValue("旧用户"), platform::DbValue(platform::PasswordDigest("x"))})
                      .ok());
      EXPECT_TRUE(c.Execute("insert into rj (标题, 日期, 背景颜色) values (?, ?, ?)",
                            {platform::DbValue("旧日记"), platform::DbValue("2010-3-1"), platform::DbValue("")})
                      .ok());
    }
    // Overwrites the start of the file with the mask, as the comment above describes.
    EXPECT_TRUE(platform::WriteFileHeaderBlock(path, store::DatabaseHeaderMask()).ok());
    return platform::ReadWholeFile(path);
  }();
  return payload;
}

// The four values in the order the import reads them: kind, digest of the legacy password, hex
// digest of the payload, and the payload itself. Each failing case below replaces or drops one
// index of this list.
std::vector<SealedValue> GoodValues(const Bytes& payload) {
  return {SealedValue::Int32(kKind), SealedValue::Text(platform::PasswordDigest(platform::LegacyFilePassword())),
          SealedValue::Text(platform::DigestBytesToHex(payload)), SealedValue::Block(payload)};
}

std::string Upper(std::string s) {
  // The cast to unsigned char keeps bytes of 0x80 and above, such as UTF-8 text, out of the
  // negative range, where std::toupper is undefined.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

TEST(ImportLegacyDataFile, TakesOverOnlyASoundFile) {
  const Bytes& payload = Payload();
  Bytes tampered = payload;
  // One flipped bit in the middle makes the payload disagree with the digest stored at index 2.
  tampered[tampered.size() / 2] ^= 0x01;
  const std::string password = platform::LegacyFilePassword();
  struct Case {
    const char* what;
    std::function<bool(const std::string& path)> write;  // writes rj.数据; nothing when absent
    bool imported;
  };
  const Case cases[] = {
      {"valid", [&](const std::string& p) { return testsupport::WriteEncryptedFile(p, password, GoodValues(payload)); }, true},
      {"absent", [](const std::string&) { return true; }, false},
      {"payload changed after its digest was taken",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[3] = SealedValue::Block(tampered);
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"sealed with another password",
       [&](const std::string& p) { return testsupport::WriteEncryptedFile(p, "k7061Q29048.4", GoodValues(payload)); }, false},
      {"another file kind",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[0] = SealedValue::Int32(kKind + 1);
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"digest of another password",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[1] = SealedValue::Text(platform::PasswordDigest("k7061Q29048.4"));
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"password digest in upper case",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[1] = SealedValue::Text(Upper(platform::PasswordDigest(password)));
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"payload digest in upper case",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[2] = SealedValue::Text(Upper(platform::DigestBytesToHex(payload)));
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"values cut short after the password digest",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         // Keeps only the kind and the password digest, so both the payload digest and the payload
         // are missing.
         v.resize(2);
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"no payload after the digest of no bytes",
       [&](const std::string& p) {
         // The digest of no bytes with no payload value after it, which shows that an absent
         // payload is not taken as an empty one.
         auto v = GoodValues(payload);
         v[2] = SealedValue::Text(platform::DigestBytesToHex({}));
         v.resize(3);
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"an empty payload with its digest",
       [&](const std::string& p) { return testsupport::WriteEncryptedFile(p, password, GoodValues({})); }, false},
      {"a text where the payload belongs, after the digest of no bytes",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[2] = SealedValue::Text(platform::DigestBytesToHex({}));
         v[3] = SealedValue::Text("rj");
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"a text where the kind belongs",
       [&](const std::string& p) {
         auto v = GoodValues(payload);
         v[0] = SealedValue::Text("0x05595C00");
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"another cipher",
       [&](const std::string& p) {
         testsupport::SealOptions o;
         o.cipher = 2;
         return testsupport::WriteEncryptedFile(p, password, GoodValues(payload), o);
       },
       false},
      {"sealed bytes changed",
       [&](const std::string& p) {
         // Frames and seals the values by hand so that one byte can be changed after sealing. Only
         // the sealed bytes then differ from a good file.
         Bytes sealed = testsupport::SealValues(password, testsupport::FrameValues(GoodValues(payload)));
         sealed[sealed.size() - 20] ^= 0x80;
         return platform::WriteWholeFile(p, sealed).ok();
       },
       false},
      {"no encrypted file at all", [&](const std::string& p) { return platform::WriteWholeFile(p, payload).ok(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    // Each case starts from a fresh folder holding the template as rj.fdb, so a refused import
    // shows up as an unchanged template.
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), store::DatabaseTemplate()).ok());
    ASSERT_TRUE(c.write(folder.file("rj.数据")));
    store::ImportLegacyDataFile(folder.path());
    // rj.fdb becomes the payload byte for byte, masked header included, only in the cases marked
    // imported.
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), c.imported ? payload : store::DatabaseTemplate());
    // The import leaves rj.数据 where it is; the exit removes it.
    EXPECT_EQ(platform::FileExists(folder.file("rj.数据")), std::string(c.what) != "absent");
  }
}

// The titles of every entry in storage order.
std::vector<std::string> Titles(store::DiaryStore& diary) {
  // Returns the titles gathered so far. If listing fails, the failure is recorded and the list
  // comes back empty.
  std::vector<std::string> titles;
  const jet::Result<std::vector<store::EntrySummary>> entries = diary.ListEntries();
  EXPECT_TRUE(entries.ok()) << entries.status().ToString();
  if (entries.ok()) {
    for (const store::EntrySummary& e : *entries) titles.push_back(e.title);
  }
  return titles;
}

TEST(ImportLegacyDataFile, AtTheFirstStartThePayloadBecomesTheDatabase) {
  testsupport::TempFolder folder;
  // No rj.fdb exists here, so the start has no database of its own and takes the one in rj.数据.
  ASSERT_TRUE(testsupport::WriteEncryptedFile(folder.file("rj.数据"), platform::LegacyFilePassword(), GoodValues(Payload())));
  store::DiaryStore diary(folder.path());
  ASSERT_TRUE(diary.OpenAtStart().ok());
  // The backup made at the start holds the imported payload, masked header included.
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), Payload());
  const jet::Result<store::UserAccount> user = diary.FirstUser();
  ASSERT_TRUE(user.ok());
  // The first user is the template's user, since the payload's extra user was inserted after it.
  EXPECT_EQ(user->name, "岚笺");
  EXPECT_EQ(Titles(diary), (std::vector<std::string>{"岚笺日记帮助", "旧日记"}));
  diary.CloseAtEnd();
  // The exit removes the legacy file even after it was imported.
  EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
}

TEST(ImportLegacyDataFile, BesideAnExistingDatabaseIsNeverTaken) {
  testsupport::TempFolder folder;
  Bytes existing = store::DatabaseTemplate();
  // The mask copied over the first bytes makes this file look like one left by a finished run, as
  // Payload does.
  std::copy(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), existing.begin());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), existing).ok());
  ASSERT_TRUE(testsupport::WriteEncryptedFile(folder.file("rj.数据"), platform::LegacyFilePassword(), GoodValues(Payload())));
  store::DiaryStore diary(folder.path());
  ASSERT_TRUE(diary.OpenAtStart().ok());
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), existing);
  // While the diary is open, rj.fdb is the unmasked template, not the payload.
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")),
            store::DatabaseTemplate());
  diary.CloseAtEnd();
  EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
  // After the end, the mask is back on and the file is again exactly as it was before the start.
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), existing);
}

}  // namespace
