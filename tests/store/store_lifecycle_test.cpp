// The store's steps at the start and end of a run, on the files of a temporary program folder.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/database.h"
#include "platform/files.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/database_file.h"
#include "store/store_lifecycle.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The units InitLoginWindow fills, on a window of their own.
struct Units {
  Units() : window(platform::WindowDesign{.width = 100, .height = 100, .visible = false}) {
    window.Build = [this] {
      用户名框.Create(window, {});
      真实密码框.Create(window, {.visible = false, .password = true});
      编辑框4.Create(window, {.visible = false});
      透明标签8.Create(window, {.caption = "岚\n笺\n日\n记\n本"});
    };
    platform::LoadWindow(window, false);
  }
  ~Units() {
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  platform::Window window;
  platform::EditBox 用户名框, 真实密码框, 编辑框4;
  platform::TransparentLabel 透明标签8;
  platform::DiaryConnection 外部数据库1;
};

TEST(DatabaseFile, SignatureAndMaskAreSixteenBytesAndDiffer) {
  const Bytes signature = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'J', 'e', 't'};
  EXPECT_EQ(diary::JetSignature(), signature);
  EXPECT_EQ(diary::DatabaseHeaderMask().size(), 16u);
  EXPECT_NE(diary::DatabaseHeaderMask(), diary::JetSignature());
}

TEST(InitLoginWindow, PutsTheSignatureBackAndCopiesTheFileAsItWas) {
  const Bytes body = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  struct Case {
    const char* what;
    std::optional<Bytes> onDisk;       // rj.fdb before the start
    std::optional<Bytes> afterStart;   // rj.fdb after InitLoginWindow
    std::optional<Bytes> backup;       // 自动备份.数据 after it
  };
  const Case cases[] = {
      {"after a normal exit (masked)", Concat(diary::DatabaseHeaderMask(), body),
       Concat(diary::JetSignature(), body), Concat(diary::DatabaseHeaderMask(), body)},
      {"after a killed run (signature)", Concat(diary::JetSignature(), body), Concat(diary::JetSignature(), body),
       Concat(diary::JetSignature(), body)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    if (c.onDisk) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), *c.onDisk));
    }
    Units u;
    int changes = 0;
    u.用户名框.ContentChanged = u.真实密码框.ContentChanged = u.编辑框4.ContentChanged = [&] { ++changes; };

    diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);

    EXPECT_EQ(platform::FileExists(folder.file("rj.fdb")), c.afterStart.has_value());
    if (c.afterStart) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), *c.afterStart);
    }
    EXPECT_EQ(platform::FileExists(folder.file("自动备份.数据")), c.backup.has_value());
    if (c.backup) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), *c.backup);
    }
    // The file is no database, so the connection did not open: every unit keeps what it was created with.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(u.用户名框.Text(), "");
    EXPECT_EQ(u.真实密码框.Text(), "");
    EXPECT_EQ(u.编辑框4.Text(), "");
    EXPECT_EQ(u.透明标签8.Caption(), "岚\n笺\n日\n记\n本");
  }
}

TEST(InitLoginWindow, ReplacesAnOlderBackup) {
  testsupport::TempFolder folder;
  const Bytes current = Concat(diary::DatabaseHeaderMask(), {1, 2, 3});
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), current));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  Units u;
  diary::InitLoginWindow(folder.path(), u.外部数据库1, u.用户名框, u.真实密码框, u.编辑框4, u.透明标签8);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), current);
}

TEST(ShutdownStore, MasksTheFileAndRemovesTheLegacyFileOnEveryExit) {
  const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  struct Case {
    const char* what;
    bool database;
    bool legacy;
  };
  const Case cases[] = {
      {"database and legacy file", true, true},
      {"database only", true, false},
      {"neither", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    if (c.database) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), Concat(diary::JetSignature(), body)));
    }
    if (c.legacy) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {1}));
    }
    platform::DiaryConnection connection;
    diary::ShutdownStore(folder.path(), connection);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(platform::FileExists(folder.file("rj.fdb")), c.database);  // a missing file is not created
    if (c.database) {
      EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), Concat(diary::DatabaseHeaderMask(), body));
    }
    EXPECT_FALSE(platform::FileExists(folder.file("rj.数据")));
  }
}

}  // namespace
