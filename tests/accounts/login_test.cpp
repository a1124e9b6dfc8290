// The password gate through the real login window offscreen, with what it works with and nothing more:
// the diary (the login window's start writes the built-in template into the empty program folder and
// shows its seed user), the gate, and a hidden window standing in for the main window, loaded as the main
// window is during a login. They are joined as the program joins them: an accepted login shows the main
// window, "退 出" destroys it, and each time it is shown the gate decides whether it stays (the program's
// own wiring of the login is tested in tests/app). The login window is loaded without its modal loop so
// the test drives it directly; each test then gives the windows the first user it needs.
#include <QIcon>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "accounts/login_window.h"
#include "accounts/password_gate.h"
#include "platform/dialogs.h"
#include "platform/digest.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "resources/program_resources.h"
#include "store/diary_store.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using platform::PasswordDigest;

const char kRefusal[] = "密码错误，请重新输入";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class LoginGate : public ::testing::Test {
 protected:
  // The login window and what it works with, made afresh for each case.
  struct LoginParts {
    explicit LoginParts(const std::string& programFolder) : diary(programFolder) {}
    store::DiaryStore diary;
    accounts::PasswordGate gate;
    accounts::LoginWindow loginWindow;
    platform::Window mainWindow{platform::WindowDesign{.width = 400, .height = 300, .visible = false}};
  };

  void SetUp() override {
    resources::LoadProgramResources();  // the login window's icon and background picture
    scripted.emplace();
    shownCount = shutdownCount = 0;
    parts = std::make_unique<LoginParts>(folder.path());
    LoginParts& l = *parts;
    // The login window's start: the diary opened, its first user into the login window and the gate.
    l.loginWindow.Opening = [&l] {
      ASSERT_TRUE(l.diary.OpenAtStart().ok());
      const jet::Result<store::UserAccount> user = l.diary.FirstUser();
      ASSERT_TRUE(user.ok());
      l.loginWindow.ShowAccount(*user);
      l.gate.RememberStoredDigest(user->passwordDigest);
    };
    l.loginWindow.Accepted = [&l] { l.mainWindow.SetVisible(true); };
    l.loginWindow.Quit = [&l] { platform::DestroyWindow(l.mainWindow); };
    // Shown: the main window stays only for a login the gate admits.
    l.mainWindow.Shown = [this, &l] {
      ++shownCount;
      if (!l.gate.Admits(l.loginWindow.TypedPasswordDigest())) platform::DestroyWindow(l.mainWindow);
    };
    l.mainWindow.Destroying = [this] { ++shutdownCount; };
    platform::LoadWindow(l.mainWindow, false);
    platform::LoadWindow(l.loginWindow.window, false);
  }
  void TearDown() override {
    platform::UnloadWindow(parts->loginWindow.window);
    platform::UnloadWindow(parts->mainWindow);
    parts.reset();
    scripted.reset();
    testsupport::ProcessDeferredDeletes();
  }

  accounts::LoginWindow& login() { return parts->loginWindow; }
  platform::Window& mainWindow() { return parts->mainWindow; }
  const std::string& typedPasswordDigest() { return login().TypedPasswordDigest(); }
  void StoreFirstUser(const std::string& name, const std::string& digest) {
    login().ShowAccount({.id = 22, .name = name, .passwordDigest = digest});
    parts->gate.RememberStoredDigest(digest);
  }
  void Type(const std::string& ascii) { QTest::keyClicks(login().passwordBox.widget(), QString::fromStdString(ascii)); }
  void ClickLogin() { QTest::mouseClick(login().loginButton.widget(), Qt::LeftButton); }

  testsupport::TempFolder folder;
  testsupport::ScriptedDialogs& dialogs() { return *scripted; }

  std::optional<testsupport::ScriptedDialogs> scripted;
  std::unique_ptr<LoginParts> parts;
  int shownCount = 0;
  int shutdownCount = 0;
};

TEST_F(LoginGate, LoginWindowHasItsDesign) {
  QWidget* w = login().window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("日记登录窗口"));
  EXPECT_EQ(w->size(), QSize(249, 189));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(w->windowIcon().pixmap(48, 48).size(), QSize(48, 48));
  EXPECT_EQ(QPixmap(QString::fromStdString(resources::LoginBackgroundPath())).size(), QSize(521, 331));

  struct Unit {
    const char* name;
    QWidget* widget;
    QRect place;
    std::string text;
    std::string expected;
  };
  auto& l = login();
  const Unit units[] = {
      {"top edge", l.topEdge.widget(), {0, 0, 249, 10}, l.topEdge.Caption(), ""},
      {"bottom edge", l.bottomEdge.widget(), {0, 179, 249, 10}, l.bottomEdge.Caption(), ""},
      {"left edge", l.leftEdge.widget(), {0, 4, 10, 182}, l.leftEdge.Caption(), ""},
      {"right edge", l.rightEdge.widget(), {239, 4, 10, 182}, l.rightEdge.Caption(), ""},
      {"heading", l.heading.widget(), {9, 6, 92, 24}, l.heading.Caption(), "日记登录窗口"},
      {"user name caption", l.userNameCaption.widget(), {30, 48, 48, 25}, l.userNameCaption.Caption(), "用户名："},
      {"user name box", l.userNameBox.widget(), {90, 48, 120, 25}, l.userNameBox.Text(), "岚笺"},  // the seed user
      {"password caption", l.passwordCaption.widget(), {30, 90, 48, 25}, l.passwordCaption.Caption(), "密  码："},
      {"password box", l.passwordBox.widget(), {90, 90, 120, 25}, l.passwordBox.Text(), ""},
      {"login button", l.loginButton.widget(), {37, 129, 50, 30}, l.loginButton.Caption(), "登 录"},
      {"quit button", l.quitButton.widget(), {162, 129, 50, 30}, l.quitButton.Caption(), "退 出"},
      {"hint", l.initialPasswordHint.widget(), {32, 163, 184, 16}, l.initialPasswordHint.Caption(),
       "默认密码为" + platform::InitialUserPassword() + ",登录后请修改"},
  };
  for (const Unit& u : units) {
    SCOPED_TRACE(u.name);
    ASSERT_NE(u.widget, nullptr);
    EXPECT_EQ(u.widget->geometry(), u.place);
    EXPECT_TRUE(u.widget->isVisible());
    EXPECT_EQ(u.text, u.expected);
  }
  EXPECT_EQ(qobject_cast<QLineEdit*>(l.passwordBox.widget())->echoMode(), QLineEdit::Password);
}

// Every outcome of "登 录": which name, typed password and stored digest get in.
TEST_F(LoginGate, LoginButtonAcceptsOnlyANamePlusTheMatchingLowerCaseDigest) {
  const std::string initial = platform::InitialUserPassword();
  const std::string wrong = initial == "7" ? "8" : "7";
  struct Case {
    const char* what;
    std::string name;
    std::string typed;
    std::string stored;
    bool accepted;
  };
  const Case cases[] = {
      {"seed user, initial password", "岚笺", initial, PasswordDigest(initial), true},
      {"any other name, same password", "someone", initial, PasswordDigest(initial), true},
      {"empty user name", "", initial, PasswordDigest(initial), false},
      {"empty password", "岚笺", "", PasswordDigest(initial), false},
      {"empty password, stored digest of the empty text", "岚笺", "", PasswordDigest(""), false},
      {"wrong password", "岚笺", wrong, PasswordDigest(initial), false},
      {"stored digest in upper case", "岚笺", initial, Upper(PasswordDigest(initial)), false},
      {"stored digest empty (no database)", "岚笺", initial, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreFirstUser(c.name, c.stored);
    Type(c.typed);
    ClickLogin();
    if (c.accepted) {
      EXPECT_TRUE(dialogs().messageBoxes().empty());
      EXPECT_FALSE(login().window.IsLoaded());
      EXPECT_TRUE(mainWindow().IsLoaded());
      EXPECT_TRUE(mainWindow().Visible());
      EXPECT_EQ(shownCount, 1);
      EXPECT_EQ(typedPasswordDigest(), PasswordDigest(c.typed));
    } else {
      ASSERT_EQ(dialogs().messageBoxes().size(), 1u);
      EXPECT_EQ(dialogs().messageBoxes()[0].text, kRefusal);
      EXPECT_TRUE(dialogs().messageBoxes()[0].topMost);
      EXPECT_EQ(dialogs().messageBoxes()[0].icon, platform::Icon::None);
      EXPECT_EQ(dialogs().messageBoxes()[0].buttons, platform::Buttons::Ok);
      EXPECT_FALSE(dialogs().messageBoxes()[0].title.has_value());
      EXPECT_TRUE(login().window.IsLoaded());
      EXPECT_EQ(login().passwordBox.Text(), "");
      EXPECT_EQ(qobject_cast<QLineEdit*>(login().passwordBox.widget())->text(), QString());
      // Until the user types again the digest is that of the empty text.
      EXPECT_EQ(typedPasswordDigest(), PasswordDigest(""));
      EXPECT_FALSE(mainWindow().Visible());
      EXPECT_EQ(shownCount, 0);
    }
    EXPECT_EQ(shutdownCount, 0);
  }
}

TEST_F(LoginGate, EveryChangeOfThePasswordBoxDigestsIt) {
  EXPECT_EQ(typedPasswordDigest(), "");  // nothing typed yet
  Type("12");
  EXPECT_EQ(typedPasswordDigest(), PasswordDigest("12"));
  login().passwordBox.SetText("口令");  // a write from code, with a character beyond ASCII
  EXPECT_EQ(typedPasswordDigest(), PasswordDigest("口令"));
  QTest::keyClick(login().passwordBox.widget(), Qt::Key_Backspace);
  EXPECT_EQ(typedPasswordDigest(), PasswordDigest("口"));
}

TEST_F(LoginGate, EnterInThePasswordBoxActsAsTheLoginButton) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool rightPassword;
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, true},
      {Qt::Key_Enter, Qt::NoModifier, true},
      {Qt::Key_Return, Qt::ShiftModifier, true},
      {Qt::Key_Return, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " right=" << c.rightPassword);
    TearDown();
    SetUp();
    const std::string initial = platform::InitialUserPassword();
    StoreFirstUser("岚笺", PasswordDigest(initial));
    Type(c.rightPassword ? initial : initial + "0");
    QTest::keyClick(login().passwordBox.widget(), c.key, c.modifiers);
    EXPECT_EQ(login().window.IsLoaded(), !c.rightPassword);
    EXPECT_EQ(mainWindow().Visible(), c.rightPassword);
    EXPECT_EQ(dialogs().messageBoxes().size(), c.rightPassword ? 0u : 1u);
  }
  // Any other key does not try to log in.
  TearDown();
  SetUp();
  StoreFirstUser("岚笺", PasswordDigest(platform::InitialUserPassword()));
  QTest::keyClick(login().passwordBox.widget(), Qt::Key_Tab);
  QTest::keyClick(login().passwordBox.widget(), Qt::Key_Escape);
  EXPECT_TRUE(dialogs().messageBoxes().empty());
  EXPECT_TRUE(login().window.IsLoaded());
}

TEST_F(LoginGate, TheSystemCannotCloseTheLoginWindow) {
  EXPECT_FALSE(login().window.widget()->close());  // what Alt+F4 and a close box ask
  EXPECT_TRUE(login().window.IsLoaded());
  EXPECT_TRUE(login().window.Visible());
  EXPECT_TRUE(dialogs().messageBoxes().empty());
  EXPECT_FALSE(accounts::LoginWindow::RefuseLoginClose());
}

TEST_F(LoginGate, QuitEndsTheProgramWithoutShowingTheMainWindow) {
  StoreFirstUser("岚笺", PasswordDigest(platform::InitialUserPassword()));
  Type(platform::InitialUserPassword());  // even with the right password typed
  QTest::mouseClick(login().quitButton.widget(), Qt::LeftButton);
  EXPECT_FALSE(login().window.IsLoaded());
  EXPECT_FALSE(mainWindow().IsLoaded());
  EXPECT_EQ(shownCount, 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_EQ(typedPasswordDigest(), PasswordDigest(""));
  EXPECT_TRUE(dialogs().messageBoxes().empty());
}

// The check when the main window is shown compares the gate's own copy of the stored digest with the
// digest of the typed password.
TEST_F(LoginGate, ShownCheckKeepsTheMainWindowOnlyForASetMatchingDigest) {
  const std::string initial = platform::InitialUserPassword();
  const std::string right = PasswordDigest(initial);
  struct Case {
    const char* what;
    std::string stored;
    std::optional<std::string> typed;  // nothing: never typed
    bool stays;
  };
  const Case cases[] = {
      {"match", right, initial, true},
      {"stored empty, never typed", "", std::nullopt, false},
      {"stored empty, typed the empty password", "", "", false},
      {"never typed", right, std::nullopt, false},
      {"other password", right, "x", false},
      {"stored in upper case", Upper(right), initial, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    parts->gate.RememberStoredDigest(c.stored);
    if (c.typed) login().passwordBox.SetText(*c.typed);
    mainWindow().SetVisible(true);
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(mainWindow().IsLoaded(), c.stays);
    EXPECT_EQ(shutdownCount, c.stays ? 0 : 1);
  }
  accounts::PasswordGate gate;
  EXPECT_FALSE(gate.Admits(""));  // nothing remembered admits nobody
}

TEST_F(LoginGate, LoginWindowGoneRevealsTheMainWindowOnlyOnEqualDigests) {
  // Different digests leave the main window hidden.
  StoreFirstUser("岚笺", PasswordDigest("abc"));
  login().passwordBox.SetText("abd");
  login().RevealMainWindowAfterLogin();
  EXPECT_EQ(shownCount, 0);
  EXPECT_FALSE(mainWindow().Visible());
  // Equal digests show it, and its own check then decides: two empty texts count as equal here, and
  // the Shown check refuses the empty stored digest.
  TearDown();
  SetUp();
  StoreFirstUser("岚笺", "");
  login().RevealMainWindowAfterLogin();
  EXPECT_EQ(shownCount, 1);
  EXPECT_FALSE(mainWindow().IsLoaded());
}

}  // namespace
