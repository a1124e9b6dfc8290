// The web links and the about window: every page's address from the settings, what the handlers hand to
// the desktop's browser (a recording launcher stands in), the defaults under the reserved .example
// domain, and the about window through its real widgets offscreen.
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "links/about_window.h"
#include "links/link_settings.h"
#include "links/web_links.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/recording_launcher.h"
#include "support/scoped_environment.h"

namespace {

using links::WebPage;

// The tests below loop over this list to blank or unset every setting the links read. A setting
// read by the links but missing here would keep whatever value the machine's environment gives it
// in those tests.
const char* const kSettings[] = {"DIARY_FORUM_SITE_HOST",      "DIARY_DIARY_SITE_HOST",   "DIARY_MAIN_SITE_HOST",
                                 "DIARY_SECOND_SITE_HOST",     "DIARY_NETEASE_MAIL_ADDRESS", "DIARY_SINA_MAIL_ADDRESS",
                                 "DIARY_BAIDU_ADDRESS",        "DIARY_GOOGLE_ADDRESS",    "DIARY_SOGOU_ADDRESS"};

// Settings of a test: every host and address set to a value of its own.
void SetTestSettings(testsupport::ScopedEnvironment& env) {
  env.Set("DIARY_FORUM_SITE_HOST", "forum.test.example");
  env.Set("DIARY_DIARY_SITE_HOST", "diary.test.example:8080");
  env.Set("DIARY_MAIN_SITE_HOST", "main.test.example");
  env.Set("DIARY_SECOND_SITE_HOST", "second.test.example");
  env.Set("DIARY_NETEASE_MAIL_ADDRESS", "http://163.test.example/");
  env.Set("DIARY_SINA_MAIL_ADDRESS", "http://sina.test.example/");
  // The mail and search settings are whole addresses. Their query and fragment must reach the
  // launcher unchanged, so a handler passes the full setting through rather than rebuilding it
  // from a host.
  env.Set("DIARY_BAIDU_ADDRESS", "http://baidu.test.example/index.php?tn=t");
  env.Set("DIARY_GOOGLE_ADDRESS", "https://google.test.example/webhp?sa=x");
  env.Set("DIARY_SOGOU_ADDRESS", "http://sogou.test.example/#id=9");
}

// One row per handler. The trigger only labels the trace. The click is a pointer to a WebLinks
// member held in a std::function taking WebLinks&. The address is what the launcher must record
// under SetTestSettings.
struct Link {
  const char* trigger;
  std::function<void(links::WebLinks&)> click;
  std::string address;  // with the test settings
};

std::vector<Link> EveryLink() {
  using L = links::WebLinks;
  return {
      {"side label 下载精简版", &L::OpenLiteEditionPage, "http://forum.test.example/thread-2823-1-1.html"},
      {"side label 官方网站", &L::OpenDiarySitePage, "http://diary.test.example:8080/"},
      {"tray item 在线求助", &L::OpenOnlineHelpPage, "http://forum.test.example/"},
      {"tray item 岚笺资源网", &L::OpenResourceSitePage, "http://main.test.example/"},
      {"side label 使用帮助", &L::OpenUsageHelpPage, "http://forum.test.example/thread-883-1-1.html"},
      {"side label 官方论坛", &L::OpenForumPage, "http://forum.test.example"},
      {"tray item 关注更新", &L::OpenUpdatesPage, "http://forum.test.example/forum-8-1.html"},
      {"网易邮箱", &L::OpenNeteaseMailPage, "http://163.test.example/"},
      {"新浪邮箱", &L::OpenSinaMailPage, "http://sina.test.example/"},
      {"百度", &L::OpenBaiduPage, "http://baidu.test.example/index.php?tn=t"},
      {"google", &L::OpenGooglePage, "https://google.test.example/webhp?sa=x"},
      {"搜狗", &L::OpenSogouItemPage, "http://sogou.test.example/#id=9"},
      {"网址导航", &L::OpenWebDirectoryPage, "http://second.test.example/"},
      {"在线翻译", &L::OpenTranslatePage, "http://second.test.example/ss/fy.htm"},
  };
}

TEST(WebLinks, EachHandlerOpensItsPageInTheBrowserOnce) {
  testsupport::ScopedEnvironment env;
  SetTestSettings(env);
  testsupport::RecordingLauncher launcher;
  links::WebLinks webLinks;
  for (const Link& link : EveryLink()) {
    SCOPED_TRACE(link.trigger);
    // Clearing before each click lets the one-element comparison below check both the page and
    // that the handler opened it exactly once.
    launcher.Clear();
    link.click(webLinks);
    EXPECT_EQ(launcher.addresses(), std::vector<std::string>{link.address});
  }
  // 官方论坛 opens the bare host, 在线求助 the same host with "/".
  EXPECT_EQ(links::PageAddress(WebPage::Forum) + "/", links::PageAddress(WebPage::OnlineHelp));
}

// Every setting is blanked, then two addresses are made unusable: one has a file scheme, the other
// a space in its path. No handler may hand either of them, or an empty address, to the launcher.
TEST(WebLinks, AnEmptyOrUnusableSettingOpensNothing) {
  testsupport::ScopedEnvironment env;
  SetTestSettings(env);
  for (const char* name : kSettings) env.Set(name, "");
  env.Set("DIARY_BAIDU_ADDRESS", "file:///etc/passwd");
  env.Set("DIARY_GOOGLE_ADDRESS", "http://google.test.example/a b");
  testsupport::RecordingLauncher launcher;
  links::WebLinks webLinks;
  for (const Link& link : EveryLink()) link.click(webLinks);
  EXPECT_TRUE(launcher.addresses().empty());
  EXPECT_EQ(links::PageAddress(WebPage::Forum), "");
}

// Built without overrides, every page lies under the reserved .example domain, with the paths and query
// keys of each service.
TEST(WebLinks, TheDefaultsLieUnderTheReservedExampleDomain) {
  testsupport::ScopedEnvironment env;
  // Unset, not set to "": an empty setting means no page (as the previous test shows), while only
  // an absent one falls back to the built-in default.
  for (const char* name : kSettings) env.Unset(name);
  for (WebPage page : {WebPage::LiteEdition, WebPage::DiarySite, WebPage::OnlineHelp, WebPage::ResourceSite,
                       WebPage::UsageHelp, WebPage::Forum, WebPage::Updates, WebPage::NeteaseMail, WebPage::SinaMail,
                       WebPage::Baidu, WebPage::Google, WebPage::Sogou, WebPage::WebDirectory, WebPage::Translate}) {
    // StrictMode makes isValid fail for a default holding characters that need encoding, instead
    // of QUrl quietly fixing them up.
    const QUrl url(QString::fromStdString(links::PageAddress(page)), QUrl::StrictMode);
    SCOPED_TRACE(url.toString().toStdString());
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("http"));
    EXPECT_TRUE(url.host().endsWith(QStringLiteral(".example")));
  }
  const QUrl baidu(QString::fromStdString(links::BaiduAddress()));
  EXPECT_EQ(baidu.path(), QStringLiteral("/index.php"));
  EXPECT_TRUE(QUrlQuery(baidu).hasQueryItem(QStringLiteral("tn")));

  const QUrl google(QString::fromStdString(links::GoogleAddress()));
  EXPECT_EQ(google.path(), QStringLiteral("/webhp"));
  std::vector<std::string> keys;
  // queryItems keeps the order of the query string. The comparison below therefore also fixes the
  // order of the six keys in the default Google address.
  for (const auto& [key, value] : QUrlQuery(google).queryItems(QUrl::FullyEncoded)) keys.push_back(key.toStdString());
  EXPECT_EQ(keys, (std::vector<std::string>{"sa", "prog", "client", "hl", "source", "sdo_rt"}));
  const QUrlQuery googleQuery(google);
  // FullyEncoded compares the percent-encoded form, so the default's encoding is checked as
  // written, not just the text it decodes to.
  EXPECT_EQ(googleQuery.queryItemValue(QStringLiteral("sa"), QUrl::FullyEncoded),
            QStringLiteral("Google+%E6%90%9C%E7%B4%A2"));
  EXPECT_EQ(googleQuery.queryItemValue(QStringLiteral("prog")), QStringLiteral("aff"));
  EXPECT_EQ(googleQuery.queryItemValue(QStringLiteral("hl")), QStringLiteral("zh-CN"));
  EXPECT_EQ(googleQuery.queryItemValue(QStringLiteral("source")), QStringLiteral("sdo_sb"));

  const QUrl sogou(QString::fromStdString(links::SogouAddress()));
  EXPECT_EQ(sogou.path(), QStringLiteral("/"));
  // Only the prefix of the fragment is checked, so the default's id value can change without
  // breaking this test.
  EXPECT_TRUE(sogou.fragment().startsWith(QStringLiteral("id=")));
}

TEST(AboutWindow, ShowsItsTextOnItsPictureAndClosesWithTheFrame) {
  testsupport::ScopedEnvironment env;
  SetTestSettings(env);
  links::AboutWindow about;
  ASSERT_TRUE(platform::LoadWindow(about.window, false));
  QWidget* w = about.window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("关于岚笺日记本"));
  EXPECT_EQ(w->size(), QSize(559, 346));
  // Equal minimum and maximum sizes mean the window cannot be resized from its 559 x 346.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  // The picture, 800 x 600, covers the whole window; the text stands on it.
  EXPECT_EQ(about.background.widget()->geometry(), QRect(0, 0, 559, 346));
  QImage picture;
  // The picture is checked by decoding the bytes the background widget holds, not a file, so the
  // image built into the program is what gets measured.
  ASSERT_TRUE(picture.loadFromData(about.background.Picture().data(), static_cast<int>(about.background.Picture().size())));
  EXPECT_EQ(picture.size(), QSize(800, 600));
  EXPECT_EQ(about.text.widget()->geometry(), QRect(104, 83, 352, 173));
  const std::string& text = about.text.Caption();
  // Only the first line, up to the first newline, is compared exactly. The site addresses further
  // down are looked for anywhere in the text.
  EXPECT_EQ(text.substr(0, text.find('\n')), "岚笺日记本 v2012 0225原版");
  EXPECT_NE(text.find("http://diary.test.example:8080/"), std::string::npos) << text;
  EXPECT_NE(text.find("http://forum.test.example"), std::string::npos) << text;
  // Without buttons, closing goes through the frame's close box, which is why the frame must stay
  // (checked above).
  EXPECT_TRUE(w->findChildren<QPushButton*>().isEmpty());
  // The whole text fits in its label.
  QWidget* label = about.text.widget();
  // heightForWidth gives the height the wrapped text needs at the label's current width. If that
  // fits within the label's height, no line of the text is cut off.
  EXPECT_LE(label->heightForWidth(label->width()), label->height());

  // Closing through the widget must also unload the window object, and ProcessDeferredDeletes then
  // carries out the deletions this close queued before the test ends.
  w->close();  // the frame's close box
  EXPECT_FALSE(about.window.IsLoaded());
  testsupport::ProcessDeferredDeletes();
}

// AboutText builds its text from the settings. With the forum host blank, the whole forum entry
// goes, its label 官方论坛 included, while the diary site's address stays.
TEST(AboutWindow, ASiteWithoutAHostIsLeftOutOfTheText) {
  testsupport::ScopedEnvironment env;
  SetTestSettings(env);
  env.Set("DIARY_FORUM_SITE_HOST", "");
  const std::string text = links::AboutText();
  EXPECT_NE(text.find("http://diary.test.example:8080/"), std::string::npos);
  EXPECT_EQ(text.find("官方论坛"), std::string::npos);
}

}  // namespace
