// The user settings window through its real widgets offscreen, on a diary made from the template in a
// temporary program folder: what an opening shows, every answer of "确 定", and what reaches 用户.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "accounts/user_settings_window.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/digest.h"
#include "platform/settings.h"
#include "store/diary_store.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using platform::PasswordDigest;

// The four texts a save can answer with; each case below is matched against one of them, so the
// wording on the window and here must agree.
const char kIncomplete[] = "请输入完整信息！";
const char kMismatch[] = "新密码不一致或原密码错误";
const char kSaved[] = "修改成功";
const char kFailed[] = "修改失败";

// The line edit behind a box, or null when the box's widget is not a QLineEdit; Type asserts
// against that null.
QLineEdit* Edit(const platform::EditBox& box) { return qobject_cast<QLineEdit*>(box.widget()); }

// Puts text into a box as the user would: ASCII typed key by key, other text through the input
// method's way of inserting it.
void Type(platform::EditBox& box, const std::string& text) {
  QLineEdit* edit = Edit(box);
  ASSERT_NE(edit, nullptr);
  // Clearing first makes Type replace what the box holds instead of appending to it, so a case can
  // retype a box that already has text, as the order test does with the new-password box.
  edit->selectAll();
  edit->del();
  // Every byte of a multi-byte UTF-8 character is 0x80 or above, so "abc" goes key by key while
  // "岚笺" or "O'Brien's \"日记\"" goes through insert as one piece.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    QTest::keyClicks(edit, QString::fromStdString(text));
  } else {
    edit->insert(QString::fromStdString(text));
  }
}

// Each test gets a fresh temporary folder, a diary opened in it and a window built on that diary
// but not yet loaded; a test loads it with Open, as often as it needs.
class UserSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is built only after the diary opened; a failed opening stops the test before any
    // window exists.
    ASSERT_TRUE(diary.OpenAtStart().ok());
    window = std::make_unique<accounts::UserSettingsWindow>(diary);
  }
  void TearDown() override {
    // Reverse order of SetUp: the window is released and its deferred deletions are processed
    // before the diary closes.
    window.reset();
    testsupport::ProcessDeferredDeletes();
    diary.CloseAtEnd();
  }
  void Open() {
    // Every call loads the window again, and the cases rely on each load reading the first user
    // anew and starting with empty password boxes.
    ASSERT_TRUE(platform::LoadWindow(window->window, false));
    ASSERT_TRUE(window->window.IsLoaded());
  }
  // A failed read marks the test failed but hands back an empty account, so the comparisons after
  // it report a difference instead of dereferencing an error.
  store::UserAccount StoredFirstUser() {
    const jet::Result<store::UserAccount> user = diary.FirstUser();
    EXPECT_TRUE(user.ok());
    return user.ok() ? *user : store::UserAccount{};
  }
  void ClickSave() { QTest::mouseClick(window->saveButton.widget(), Qt::LeftButton); }

  testsupport::TempFolder folder;
  store::DiaryStore diary{folder.path()};
  std::unique_ptr<accounts::UserSettingsWindow> window;
  const std::string initial = platform::InitialUserPassword();
};

TEST_F(UserSettings, OpensWithTheFirstUsersNameAndThreeEmptyPasswordBoxes) {
  Open();
  QWidget* w = window->window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("用户信息修改"));
  EXPECT_EQ(w->size(), QSize(225, 253));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // a fixed frame
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::FramelessWindowHint));

  EXPECT_EQ(window->userNameBox.Text(), "岚笺");
  for (const platform::EditBox* box : {&window->oldPasswordBox, &window->newPasswordBox, &window->confirmPasswordBox}) {
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(Edit(*box)->echoMode(), QLineEdit::Password);
  }
  EXPECT_EQ(Edit(window->userNameBox)->echoMode(), QLineEdit::Normal);
  // The template's seed user is row 0 of the window's list and carries id 22.
  EXPECT_EQ(window->currentRow(), 0);
  ASSERT_EQ(window->users().size(), 1u);
  EXPECT_EQ(window->users()[0].id, 22);

  const struct {
    const platform::Unit* unit;
    QRect place;
  } places[] = {
      {&window->userNameCaption, {16, 16, 55, 16}},    {&window->userNameBox, {80, 13, 100, 20}},
      {&window->oldPasswordCaption, {28, 48, 44, 24}}, {&window->oldPasswordBox, {80, 48, 100, 20}},
      {&window->newPasswordCaption, {28, 80, 48, 24}}, {&window->newPasswordBox, {80, 81, 100, 20}},
      {&window->confirmCaption, {4, 113, 72, 24}},     {&window->confirmPasswordBox, {80, 116, 100, 20}},
      {&window->saveButton, {31, 154, 50, 25}},        {&window->cancelButton, {129, 155, 50, 25}},
      {&window->usageHint, {37, 190, 144, 24}},
  };
  for (const auto& p : places) EXPECT_EQ(p.unit->widget()->geometry(), p.place);
  EXPECT_EQ(window->userNameCaption.Caption(), "修改用户：");
  EXPECT_EQ(window->oldPasswordCaption.Caption(), "原密码：");
  EXPECT_EQ(window->newPasswordCaption.Caption(), "新密码：");
  EXPECT_EQ(window->confirmCaption.Caption(), "确认新密码：");
  EXPECT_EQ(window->saveButton.Caption(), "确 定");
  EXPECT_EQ(window->cancelButton.Caption(), "取 消");
  EXPECT_EQ(window->usageHint.Caption(), "  【请直接修改用户名】 输入原密码后再修改新密码\n");
  // Nothing but the units above is on the window: the user list is never shown.
  int shownChildren = 0;
  // isVisible adds 0 or 1 per direct child; 11 is the number of units in places above, so any
  // further visible child, such as the user list, would raise the count.
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) shownChildren += child->isVisible();
  EXPECT_EQ(shownChildren, 11);
}

// Every answer of "确 定", with what the diary holds afterwards.
TEST_F(UserSettings, SaveChecksEveryBoxAndWritesOnlyAMatchingChange) {
  struct Case {
    const char* what;
    std::string name, oldPassword, newPassword, confirmation;
    std::string message;
    bool saved;
  };
  // A name of 256 characters, for the case whose write is expected to fail.
  const std::string longName(256, 'n');
  // The cases run in order on one diary and only the last two write; the name-only case saves the
  // initial password again, so the digest check at the start of each iteration still holds for the
  // last case.
  const Case cases[] = {
      {"no name", "", initial, "abc", "abc", kIncomplete, false},
      {"no new password", "岚笺", initial, "", "abc", kIncomplete, false},
      {"no confirmation", "岚笺", initial, "abc", "", kIncomplete, false},
      {"a wrong old password", "岚笺", initial + "9", "abc", "abc", kMismatch, false},
      {"no old password", "岚笺", "", "abc", "abc", kMismatch, false},
      {"a confirmation that differs", "岚笺", initial, "abc", "abd", kMismatch, false},
      {"a confirmation that differs in letter case", "岚笺", initial, "abc", "ABC", kMismatch, false},
      {"a name longer than its column", longName, initial, "abc", "abc", kFailed, false},
      {"only the name changed (the same password)", "新名字", initial, initial, initial, kSaved, true},
      {"a name with quotes", "O'Brien's \"日记\"", initial, "pass'word", "pass'word", kSaved, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const store::UserAccount before = StoredFirstUser();
    ASSERT_EQ(before.passwordDigest, PasswordDigest(initial));  // the cases keep it until the last one
    Open();
    // Records the message boxes shown in this iteration only; it goes out of scope at the end of
    // the loop body.
    testsupport::ScriptedDialogs dialogs;
    Type(window->userNameBox, c.name);
    Type(window->oldPasswordBox, c.oldPassword);
    Type(window->newPasswordBox, c.newPassword);
    Type(window->confirmPasswordBox, c.confirmation);
    ClickSave();
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    const auto& box = dialogs.messageBoxes()[0];
    EXPECT_EQ(box.text, c.message);
    // The mismatch box is the only one without an icon and title; the incomplete, saved and failed
    // answers all carry the information icon and the title "提示".
    if (c.message == kMismatch) {
      EXPECT_EQ(box.icon, platform::Icon::None);
      EXPECT_FALSE(box.title.has_value());
    } else {
      EXPECT_EQ(box.icon, platform::Icon::Information);
      EXPECT_EQ(box.title, std::optional<std::string>("提示"));
    }
    const store::UserAccount after = StoredFirstUser();
    if (c.saved) {
      EXPECT_FALSE(window->window.IsLoaded());
      EXPECT_EQ(after.id, before.id);
      EXPECT_EQ(after.name, c.name);
      EXPECT_EQ(after.passwordDigest, PasswordDigest(c.newPassword));
    } else {
      // The window stays with what the user typed; the diary is as it was.
      EXPECT_TRUE(window->window.IsLoaded());
      EXPECT_EQ(window->userNameBox.Text(), c.name);
      EXPECT_EQ(window->confirmPasswordBox.Text(), c.confirmation);
      EXPECT_EQ(after.name, before.name);
      EXPECT_EQ(after.passwordDigest, before.passwordDigest);
      // A refused save leaves the window loaded, so it is destroyed here for the next iteration's
      // Open to load it again.
      platform::DestroyWindow(window->window);
    }
    // Lets the destroyed window's widgets be deleted before the next Open builds it.
    testsupport::ProcessDeferredDeletes();
  }
}

// The digest written is the one of the new-password box at the moment of saving, whatever the order in
// which the two boxes were typed or changed.
TEST_F(UserSettings, TheDigestWrittenIsTheNewPasswordAsSavedInAnyOrderOfTyping) {
  // Each order runs on a window reopened after the previous save, so the saved password chains
  // from the initial one to "late", then "later", then "final".
  const std::vector<std::pair<const char*, std::function<void(accounts::UserSettingsWindow&)>>> orders = {
      {"confirmation first", [](auto& w) { Type(w.confirmPasswordBox, "late"); Type(w.newPasswordBox, "late"); }},
      {"new password changed after the confirmation",
       [](auto& w) {
         Type(w.newPasswordBox, "early");
         Type(w.confirmPasswordBox, "early");
         Type(w.newPasswordBox, "later");
         Type(w.confirmPasswordBox, "later");
       }},
      {"both retyped, new password last",
       [](auto& w) {
         Type(w.newPasswordBox, "one");
         Type(w.confirmPasswordBox, "final");
         Type(w.newPasswordBox, "final");
       }},
  };
  std::string current = initial;
  for (const auto& [what, typeInOrder] : orders) {
    SCOPED_TRACE(what);
    Open();
    testsupport::ScriptedDialogs dialogs;
    // The old password must be the one the previous order saved, or the save would be refused as a
    // mismatch.
    Type(window->oldPasswordBox, current);
    typeInOrder(*window);
    // Read just before the click, so whatever the box ends with is what the stored digest must
    // match.
    const std::string expected = window->newPasswordBox.Text();
    ClickSave();
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, kSaved);
    EXPECT_EQ(StoredFirstUser().passwordDigest, PasswordDigest(expected));
    current = expected;
    testsupport::ProcessDeferredDeletes();
  }
}

TEST_F(UserSettings, CancelAndTheCloseBoxWriteNothingAndTheNextOpeningReadsAfresh) {
  const store::UserAccount before = StoredFirstUser();
  // Each way of closing must leave no message box and no write behind; Escape is pressed in the
  // confirmation box, the last one typed.
  const std::vector<std::pair<const char*, std::function<void()>>> closings = {
      {"取 消", [&] { QTest::mouseClick(window->cancelButton.widget(), Qt::LeftButton); }},
      {"the close box", [&] { window->window.widget()->close(); }},
      {"Escape", [&] { QTest::keyClick(Edit(window->confirmPasswordBox), Qt::Key_Escape); }},
  };
  for (const auto& [what, close] : closings) {
    SCOPED_TRACE(what);
    Open();
    testsupport::ScriptedDialogs dialogs;
    Type(window->userNameBox, "别的名字");
    Type(window->oldPasswordBox, initial);
    Type(window->newPasswordBox, "x");
    Type(window->confirmPasswordBox, "x");
    close();
    EXPECT_FALSE(window->window.IsLoaded());
    EXPECT_TRUE(dialogs.messageBoxes().empty());
    EXPECT_EQ(StoredFirstUser().name, before.name);
    EXPECT_EQ(StoredFirstUser().passwordDigest, before.passwordDigest);
    // What was typed is gone with the window.
    EXPECT_EQ(window->oldPasswordBox.Text(), "");
    EXPECT_EQ(window->newPasswordBox.Text(), "");
    testsupport::ProcessDeferredDeletes();
  }
  // A change made elsewhere shows at the next opening, in boxes filled afresh.
  ASSERT_TRUE(diary.UpdateUser({.id = before.id, .name = "外面改的", .passwordDigest = before.passwordDigest}).ok());
  Open();
  EXPECT_EQ(window->userNameBox.Text(), "外面改的");
  EXPECT_EQ(window->oldPasswordBox.Text(), "");
  platform::DestroyWindow(window->window);
}

TEST_F(UserSettings, ReturnInTheLastBoxOrOnTheFocusedOkButtonSaves) {
  struct Case {
    const char* what;
    std::function<QWidget*()> target;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool saves;
  };
  // Only Return or keypad Enter in the confirmation box, or Return on 确 定, saves; Return in an
  // earlier box does nothing, and on 取 消 it closes.
  const Case cases[] = {
      {"Return in 确认新密码", [&] { return window->confirmPasswordBox.widget(); }, Qt::Key_Return, Qt::NoModifier, true},
      {"Enter of the keypad in 确认新密码", [&] { return window->confirmPasswordBox.widget(); }, Qt::Key_Enter,
       Qt::KeypadModifier, true},
      {"Return on 确 定", [&] { return window->saveButton.widget(); }, Qt::Key_Return, Qt::NoModifier, true},
      {"Return in 新密码 (not the last box)", [&] { return window->newPasswordBox.widget(); }, Qt::Key_Return,
       Qt::NoModifier, false},
      {"Return on 取 消 (closes, saves nothing)", [&] { return window->cancelButton.widget(); }, Qt::Key_Return,
       Qt::NoModifier, false},
  };
  // Advances only on a save: the initial password plus "1" after the first case, "11" after the
  // second, "111" after the third, and it stays there for the last two cases.
  std::string password = initial;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    testsupport::ScriptedDialogs dialogs;
    const std::string next = password + "1";
    Type(window->oldPasswordBox, password);
    Type(window->newPasswordBox, next);
    Type(window->confirmPasswordBox, next);
    QTest::keyClick(c.target(), c.key, c.modifiers);
    if (c.saves) {
      ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
      EXPECT_EQ(dialogs.messageBoxes()[0].text, kSaved);
      EXPECT_FALSE(window->window.IsLoaded());
      password = next;
    } else {
      EXPECT_TRUE(dialogs.messageBoxes().empty());
    }
    // Checked after every case, so a key that must not save is seen to leave the last saved digest
    // in place.
    EXPECT_EQ(StoredFirstUser().passwordDigest, PasswordDigest(password));
    // Destroyed whether or not the key already closed it, so each case starts from a fresh Open.
    platform::DestroyWindow(window->window);
    testsupport::ProcessDeferredDeletes();
  }
}

TEST_F(UserSettings, TheHintBreaksBetweenItsTwoPhrasesAndEachFitsItsLine) {
  Open();
  auto* hint = qobject_cast<QLabel*>(window->usageHint.widget());
  ASSERT_NE(hint, nullptr);
  // The lines as the label lays its text out: QLabel wraps at word boundaries within its width.
  const int width = hint->contentsRect().width();
  QTextLayout layout(hint->text(), hint->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // Each line's span of the label text, with any U+2060 character and surrounding whitespace
    // dropped, so that only the phrases themselves are compared.
    const QString text = hint->text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed();
    if (!text.isEmpty()) lines << text;
    // A line wider than the label would be cut or wrapped again, splitting one of the two phrases.
    EXPECT_LE(line.naturalTextWidth(), width) << text.toStdString();
  }
  layout.endLayout();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("【请直接修改用户名】"), QStringLiteral("输入原密码后再修改新密码")}));
}

TEST_F(UserSettings, TheFirstUserIsTheOneEditedWhenThereAreSeveral) {
  // A second connection to the same database file adds a second user while the window is unloaded,
  // so the next Open lists two rows.
  platform::DiaryConnection other;
  ASSERT_TRUE(other.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());
  ASSERT_TRUE(other.Execute("insert into 用户 (用户名, 密码) values (?, ?)", {"乙", PasswordDigest("b")}).ok());
  other.Close();
  Open();
  ASSERT_EQ(window->users().size(), 2u);
  EXPECT_EQ(window->userNameBox.Text(), "岚笺");
  testsupport::ScriptedDialogs dialogs;
  Type(window->oldPasswordBox, initial);
  Type(window->newPasswordBox, "n");
  Type(window->confirmPasswordBox, "n");
  ClickSave();
  const auto users = diary.ListUsers();
  ASSERT_TRUE(users.ok());
  // Row 0 is the one the window showed and edited; row 1 keeps both its name and its digest.
  EXPECT_EQ((*users)[0].passwordDigest, PasswordDigest("n"));
  EXPECT_EQ((*users)[1].name, "乙");
  EXPECT_EQ((*users)[1].passwordDigest, PasswordDigest("b"));
}

// A diary that cannot be read leaves the window usable: nothing to show, and no stored digest that a
// typed old password could match. Without a typed old password the two empty digests agree and the
// save reaches the write, which fails.
TEST_F(UserSettings, WithoutAnOpenDiaryTheWindowOpensEmptyAndNoSaveGetsThrough) {
  // Closed before the window loads, so its read of the users fails: an empty list and no current
  // row.
  diary.CloseAtEnd();
  Open();
  EXPECT_TRUE(window->users().empty());
  EXPECT_EQ(window->currentRow(), -1);
  EXPECT_EQ(window->userNameBox.Text(), "");
  testsupport::ScriptedDialogs dialogs;
  Type(window->userNameBox, "名");
  Type(window->newPasswordBox, "a");
  Type(window->confirmPasswordBox, "a");
  ClickSave();  // no old password typed, no stored digest: the write is tried and fails
  Type(window->oldPasswordBox, "a");
  ClickSave();  // a typed old password matches no stored digest
  // One box per save, in the order of the two clicks.
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, kFailed);
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Information);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("提示"));
  EXPECT_EQ(dialogs.messageBoxes()[1].text, kMismatch);
  EXPECT_TRUE(window->window.IsLoaded());
  EXPECT_EQ(window->userNameBox.Text(), "名");
  platform::DestroyWindow(window->window);
}

// A user row that is gone by the time of the save: the change reaches no account, so it is not
// reported as made; the window keeps what was typed.
TEST_F(UserSettings, AChangeThatReachesNoUserRowIsReportedAsFailed) {
  Open();
  const store::UserAccount user = StoredFirstUser();
  platform::DiaryConnection other;
  ASSERT_TRUE(other.Open(folder.file("rj.fdb"), "admin", platform::DatabasePassword()).ok());
  // Deleted after the window read the user, so the window still holds the row's id when it saves.
  ASSERT_TRUE(other.Execute("delete from 用户 where 编号=" + std::to_string(user.id), {}).ok());
  other.Close();
  testsupport::ScriptedDialogs dialogs;
  Type(window->oldPasswordBox, initial);
  Type(window->newPasswordBox, "n");
  Type(window->confirmPasswordBox, "n");
  ClickSave();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  // An update that changes no row is answered as a failure, not as a change made.
  EXPECT_EQ(dialogs.messageBoxes()[0].text, kFailed);
  EXPECT_TRUE(window->window.IsLoaded());
  EXPECT_EQ(window->newPasswordBox.Text(), "n");
  const auto users = diary.ListUsers();
  ASSERT_TRUE(users.ok());
  // The save does not put the deleted user back.
  EXPECT_TRUE(users->empty());
  platform::DestroyWindow(window->window);
}

}  // namespace
