// Opening files: signature, version, password, header fields.
#include <gtest/gtest.h>

#include <cstring>

#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/header_page.h"
#include "jet_test_util.h"

namespace {

using jet::StatusCode;

// One row of the password table: the fixture to open, the password handed to Open, and the status
// code the open must end with.
struct PasswordCase {
  const char* file;
  const char* password;
  StatusCode expected;
};

// Files that carry a password accept only the exact string, so a change of letter case or one
// trailing space is refused, while a file without a password opens with any password, the empty
// one included.
TEST(JetOpen, PasswordIsCheckedOnlyWhereTheFileHasOne) {
  const PasswordCase cases[] = {
      {"access2000-password.mdb", "password", StatusCode::kOk},
      {"access2003-password.mdb", "password", StatusCode::kOk},
      {"access2000-password.mdb", "", StatusCode::kWrongPassword},
      {"access2003-password.mdb", "Password", StatusCode::kWrongPassword},
      {"access2003-password.mdb", "password ", StatusCode::kWrongPassword},
      {"access2000-types.mdb", "", StatusCode::kOk},
      {"access2000-types.mdb", "anything", StatusCode::kOk},
  };
  for (const auto& c : cases) {
    std::unique_ptr<jet::Database> db;
    jet::Status st = jet::Database::Open(jettest::FixturePath(c.file), c.password, &db);
    EXPECT_EQ(st.code(), c.expected) << c.file << " / '" << c.password << "': " << st.ToString();
    // A refused password must also be named in the status text, so that it can be told apart from
    // other failures that give the same kind of status.
    if (c.expected == StatusCode::kWrongPassword) {
      EXPECT_NE(st.ToString().find("password"), std::string::npos);
    }
  }
}

TEST(JetOpen, HeaderFieldsOfJet4Files) {
  // Every fixture is opened with "password", which the previous test shows works both for files
  // that have a password and for files that have none.
  for (const std::string& name : jettest::AllFixtures()) {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(jettest::FixturePath(name), "password", &db).ok()) << name;
    const jet::HeaderInfo& h = db->header();
    EXPECT_EQ(h.version, 1) << name;
    EXPECT_GT(h.creation_date, 30000.0) << name;  // after 1982
    EXPECT_NE(h.sort_order, 0) << name;
    // The page count times kPageSize must equal the file size exactly, so the pager counts each
    // page of the file once, with no partial page left over.
    EXPECT_EQ(db->pager().page_count() * jet::kPageSize, jettest::ReadFixture(name).size()) << name;
  }
}

// One patch to a readable file: what it imitates, the byte offset to write at, the bytes to write
// there, and the code the open must then give.
struct ForeignCase {
  const char* what;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  StatusCode expected;
};

// Damage to the signature must give kNotJet, while a signature that is well formed but belongs to
// another version must give kUnsupported; either way the refusal carries a message.
TEST(JetOpen, ForeignAndOtherVersionFilesAreRefusedClearly) {
  const ForeignCase cases[] = {
      {"a 16-byte header mask", 0, std::vector<std::uint8_t>(16, 0x5A), StatusCode::kNotJet},
      {"one byte of the magic", 1, {0x02}, StatusCode::kNotJet},
      {"the engine name", 4, {'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'J', 'e', 'x'}, StatusCode::kNotJet},
      {"Jet 3", 0x14, {0x00}, StatusCode::kUnsupported},
      {"Access 2007", 0x14, {0x02}, StatusCode::kUnsupported},
      {"ACE engine name", 4, {'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'A', 'C', 'E'}, StatusCode::kUnsupported},
  };
  for (const auto& c : cases) {
    // The file is read again on each round, so only one patch is in force at a time.
    auto bytes = jettest::ReadFixture("access2000-types.mdb");
    std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
    std::unique_ptr<jet::Database> db;
    jet::Status st = jet::Database::OpenBytes(bytes, "", &db);
    EXPECT_EQ(st.code(), c.expected) << c.what << ": " << st.ToString();
    EXPECT_FALSE(st.message().empty()) << c.what;
  }
}

TEST(JetOpen, PasswordRoundTripsThroughTheMaskedHeader) {
  auto bytes = jettest::ReadFixture("access2000-types.mdb");
  jet::HeaderInfo info;
  ASSERT_TRUE(jet::DecodeHeaderPage(bytes.data(), &info).ok());
  EXPECT_TRUE(info.password.empty());
  ASSERT_TRUE(jet::StorePassword(bytes.data(), "密码Pw1").ok());
  // After this store is refused, the open below still succeeds with the earlier password, so a
  // refused store leaves the stored password in place.
  EXPECT_FALSE(jet::StorePassword(bytes.data(), "123456789012345678901").ok());  // 21 characters
  // The header is encoded again after the password is stored, and only then opened, in the same
  // order the key test below uses.
  jet::EncodeHeaderPage(bytes.data());
  std::unique_ptr<jet::Database> db;
  EXPECT_EQ(jet::Database::OpenBytes(bytes, "密码Pw1", &db).code(), StatusCode::kOk);
  // Only the case of one letter differs from the stored password, so the comparison is
  // case-sensitive for ASCII letters next to non-ASCII characters.
  EXPECT_EQ(jet::Database::OpenBytes(bytes, "密码pw1", &db).code(), StatusCode::kWrongPassword);
}

TEST(JetOpen, MissingFileIsAnIoError) {
  std::unique_ptr<jet::Database> db;
  // A path that cannot be opened gives kIoError rather than kNotJet, so a missing file is told
  // apart from a foreign one.
  EXPECT_EQ(jet::Database::Open("/nonexistent/x.mdb", "", &db).code(), StatusCode::kIoError);
}

}  // namespace

#include "jet/bytes.h"
#include "jet/rc4.h"

namespace {

// Files with a database key have every page but page 0 scrambled with RC4 (key: page number XOR the
// database key); they read exactly like the plain file.
TEST(JetOpen, PagesScrambledWithTheDatabaseKeyReadAsPlain) {
  const auto plain = jettest::ReadFixture("indexTestV2000.mdb");
  auto scrambled = plain;
  const std::uint32_t db_key = 0x1A2B3C4D;
  jet::HeaderInfo info;
  ASSERT_TRUE(jet::DecodeHeaderPage(scrambled.data(), &info).ok());
  // The key is written between DecodeHeaderPage and EncodeHeaderPage, the same order the password
  // test uses to change a header field.
  jet::PutLe32(scrambled.data() + 0x3E, db_key);
  jet::EncodeHeaderPage(scrambled.data());
  // The loop starts at page 1, so page 0 stays plain. For example, page 2 gets the key 0x1A2B3C4D
  // ^ 2 = 0x1A2B3C4F, written little-endian as 4F 3C 2B 1A.
  for (std::size_t pg = 1; pg < scrambled.size() / jet::kPageSize; ++pg) {
    std::uint8_t key[4];
    jet::PutLe32(key, static_cast<std::uint32_t>(pg) ^ db_key);
    jet::Rc4Apply(key, 4, scrambled.data() + pg * jet::kPageSize, jet::kPageSize);
  }
  // Takes the bytes by value, so each call opens its own copy. It walks every table, system tables
  // included, and joins the text of every value with "|", so a wrongly read page changes the
  // string.
  auto dump = [](std::vector<std::uint8_t> bytes) {
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(jet::Database::OpenBytes(std::move(bytes), "", &db).ok());
    std::string out;
    for (const std::string& t : db->TableNames(true)) {
      std::unique_ptr<jet::Cursor> c;
      EXPECT_TRUE(db->OpenTable(t, &c).ok());
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
        for (std::size_t i = 0; i < c->columns().size(); ++i) {
          jet::Value v;
          EXPECT_TRUE(c->Get(i, &v).ok());
          out += jet::ValueText(v) + "|";
        }
      }
    }
    return out;
  };
  const std::string expected = dump(plain);
  // A long dump keeps the comparison below from passing on two empty strings.
  EXPECT_GT(expected.size(), 1000u);
  EXPECT_EQ(dump(scrambled), expected);
}

}  // namespace
