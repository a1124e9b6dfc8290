// Opening web pages: only whole http and https addresses reach the launcher (and mail addresses for a
// document's links), and a test's launcher stands in for the desktop's browser while it exists.
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/recording_launcher.h"

namespace {

// Each address goes through both the check and the opener, which must agree. The launcher's record
// then shows that only accepted addresses were handed on, once each and in the order given.
TEST(Launcher, OnlyWholeWebAddressesReachTheLauncher) {
  struct Case {
    std::string address;
    bool opened;
  } cases[] = {
      {"http://bbs.lanjian.example/thread-2823-1-1.html", true},
      {"http://bbs.lanjian.example", true},
      {"https://127.0.0.1:8080/gg/rj.htm", true},
      {"http://www.google.example/webhp?sa=Google+%E6%90%9C%E7%B4%A2&prog=aff&hl=zh-CN", true},
      {"http://www.sogou.example/#id=1", true},
      {"", false},
      {"http://", false},
      {"http:///path", false},
      {"bbs.lanjian.example", false},            // no scheme: taken for a file by a desktop
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://host.example/", false},
      {"http://host.example/a b", false},        // a blank would split a command line
      {"http://host.example/\n--new-window", false},
      {"-http://host.example/", false},
  };
  // While this object exists it is the current launcher, so OpenWebAddress hands accepted
  // addresses to it and not to the desktop's browser.
  testsupport::RecordingLauncher launcher;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsWebAddress(c.address), c.opened) << c.address;
    EXPECT_EQ(platform::OpenWebAddress(c.address), c.opened) << c.address;
    if (c.opened) expected.push_back(c.address);
  }
  // A rejected address that still reached the launcher, or an accepted one handed on twice, would
  // make the record differ from this list.
  EXPECT_EQ(launcher.addresses(), expected);
}

// Document links also accept mailto addresses that have a recipient, but not ones that carry an
// attach or Attachment field or contain a blank.
TEST(Launcher, LinksOfADocumentOpenWebAndMailAddressesOnly) {
  struct Case {
    std::string address;
    bool opened;
  } cases[] = {
      {"https://example.com/page?a=1", true},
      {"http://example.org/", true},
      {"mailto:someone@example.com", true},
      {"mailto:someone@example.com?subject=%E6%97%A5%E8%AE%B0", true},
      {"mailto:", false},
      {"mailto:?subject=hi", false},
      {"mailto:someone@example.com?attach=/etc/passwd", false},
      {"mailto:someone@example.com?subject=x&Attachment=%2Fhome%2Fa", false},
      {"mailto:a b@example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"file:///notes.html", false},  // a relative link of the page
      {"data:text/html,hi", false},
      {"ftp://host.example/", false},
      {"about:blank", false},
      {"", false},
  };
  testsupport::RecordingLauncher launcher;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsLinkAddress(c.address), c.opened) << c.address;
    EXPECT_EQ(platform::OpenLinkAddress(c.address), c.opened) << c.address;
    if (c.opened) expected.push_back(c.address);
  }
  EXPECT_EQ(launcher.addresses(), expected);
  // Settings' addresses stay web addresses only.
  EXPECT_FALSE(platform::OpenWebAddress("mailto:someone@example.com"));
  EXPECT_EQ(launcher.addresses(), expected);
}

// With no test launcher alive, addresses go to the desktop launcher. Each RecordingLauncher takes
// over while it lives, the newest first, and the one before it returns when it is destroyed.
TEST(Launcher, ATestsLauncherStandsInOnlyWhileItExists) {
  EXPECT_EQ(&platform::CurrentLauncher(), &platform::DesktopLauncher());
  {
    testsupport::RecordingLauncher outer;
    {
      testsupport::RecordingLauncher inner;
      EXPECT_EQ(&platform::CurrentLauncher(), &inner);
      EXPECT_TRUE(platform::OpenWebAddress("http://a.example/"));
      EXPECT_EQ(inner.addresses(), (std::vector<std::string>{"http://a.example/"}));
    }
    EXPECT_EQ(&platform::CurrentLauncher(), &outer);
    // The open inside the inner scope went only to the innermost launcher and never to the one it
    // shadowed.
    EXPECT_TRUE(outer.addresses().empty());
  }
  EXPECT_EQ(&platform::CurrentLauncher(), &platform::DesktopLauncher());
}

}  // namespace
