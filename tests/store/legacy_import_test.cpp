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
#include "platform/units.h"
#include "platform/window.h"
#include "store/database_file.h"
#include "store/legacy_import.h"
#include "store/store_lifecycle.h"
#include "support/encrypted_file_writer.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"
#include "workspace/globals.h"

namespace {

using platform::Bytes;
using testsupport::SealedValue;

constexpr std::int32_t kKind = 0x05595C00;

// A diary database that differs from the template: one more user and one more entry, its first 16 bytes
// masked as a file copied while the program was not running.
const Bytes& Payload() {
  static const Bytes payload = [] {
    testsupport::TempFolder folder;
    const std::string path = folder.file("rj.fdb");
    platform::WriteWholeFile(path, diary::DatabaseTemplate());
    {
      platform::DiaryConnection c;
      EXPECT_TRUE(c.Open(path, "admin", platform::DatabasePassword()).ok());
      EXPECT_TRUE(c.Execute("insert into 用户 (用户名, 密码) values (?, ?)",
                            {platform::DbValue("旧用户"), platform::DbValue(platform::PasswordDigest("x"))}).ok());
      EXPECT_TRUE(c.Execute("insert into rj (标题, 日期, 背景颜色) values (?, ?, ?)",
                            {platform::DbValue("旧日记"), platform::DbValue("2010-3-1"), platform::DbValue("")}).ok());
    }
    platform::WriteFileHeaderBlock(path, diary::DatabaseHeaderMask());
    return platform::ReadWholeFile(path);
  }();
  return payload;
}

std::vector<SealedValue> GoodValues(const Bytes& payload) {
  return {SealedValue::Int32(kKind), SealedValue::Text(platform::PasswordDigest(platform::LegacyFilePassword())),
          SealedValue::Text(platform::DigestBytesToHex(payload)), SealedValue::Block(payload)};
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

TEST(ImportLegacyDataFile, TakesOverOnlyASoundFile) {
  const Bytes& payload = Payload();
  Bytes tampered = payload;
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
         v.resize(2);
         return testsupport::WriteEncryptedFile(p, password, v);
       },
       false},
      {"no payload after the digest of no bytes",
       [&](const std::string& p) {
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
         Bytes sealed = testsupport::SealValues(password, testsupport::FrameValues(GoodValues(payload)));
         sealed[sealed.size() - 20] ^= 0x80;
         return platform::WriteWholeFile(p, sealed);
       },
       false},
      {"no encrypted file at all", [&](const std::string& p) { return platform::WriteWholeFile(p, payload); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), diary::DatabaseTemplate()));
    ASSERT_TRUE(c.write(folder.file("rj.数据")));
    diary::ImportLegacyDataFile(folder.path());
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), c.imported ? payload : diary::DatabaseTemplate());
    // The import leaves rj.数据 where it is; the exit removes it.
    EXPECT_EQ(platform::FileExists(folder.file("rj.数据")), std::string(c.what) != "absent");
  }
}

// The units the login window's start fills, on a window of their own.
struct LoginUnits {
  LoginUnits() : window(platform::WindowDesign{.width = 100, .height = 100, .visible = false}) {
    window.Build = [this] {
      用户名框.Create(window, {});
      真实密码框.Create(window, {.visible = false, .password = true});
      编辑框4.Create(window, {.visible = false});
      透明标签8.Create(window, {});
    };
    platform::LoadWindow(window, false);
  }
  ~LoginUnits() {
    外部数据库1.Close();
    diary::loginRecordSet = platform::RecordSet();
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  void Start(const std::string& folder) {
    diary::InitLoginWindow(folder, 外部数据库1, 用户名框, 真实密码框, 编辑框4, 透明标签8);
  }
  platform::Window window;
  platform::EditBox 用户名框, 真实密码框, 编辑框4;
  platform::TransparentLabel 透明标签8;
  platform::DiaryConnection 外部数据库1;
};

TEST(ImportLegacyDataFile, AtTheFirstStartThePayloadBecomesTheDatabase) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteEncryptedFile(folder.file("rj.数据"), platform::LegacyFilePassword(), GoodValues(Payload())));
  {
    LoginUnits u;
    u.Start(folder.path());
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), Payload());
    EXPECT_EQ(u.用户名框.Text(), "岚笺");
    std::vector<std::string> titles;
    platform::Result<platform::RecordSet> rs = u.外部数据库1.Query("select * from rj");
    ASSERT_TRUE(rs.ok()) << rs.status().ToString();
    for (; !rs->AtEnd(); rs->MoveToNext()) {
      titles.push_back(platform::ToText(rs->Field("标题")));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"岚笺日记帮助", "旧日记"}));
  }
  platform::DiaryConnection main;
  diary::ShutdownStore(folder.path(), main);
  EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
}

TEST(ImportLegacyDataFile, BesideAnExistingDatabaseIsNeverTaken) {
  testsupport::TempFolder folder;
  Bytes existing = diary::DatabaseTemplate();
  std::copy(diary::DatabaseHeaderMask().begin(), diary::DatabaseHeaderMask().end(), existing.begin());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), existing));
  ASSERT_TRUE(testsupport::WriteEncryptedFile(folder.file("rj.数据"), platform::LegacyFilePassword(), GoodValues(Payload())));
  {
    LoginUnits u;
    u.Start(folder.path());
    EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), existing);
    EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), diary::DatabaseTemplate());
  }
  platform::DiaryConnection main;
  diary::ShutdownStore(folder.path(), main);
  EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), existing);
}

}  // namespace
