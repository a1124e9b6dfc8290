// The web links: side labels of the main window, items of the 在线工具 menu and of the tray menu that
// open a fixed page in the desktop's default browser (through platform::OpenWebAddress, so a test's
// launcher records them). Each handler opens one page and keeps no state; a page whose setting is empty
// opens nothing, and a browser that cannot be started shows nothing in the program.
#pragma once
#include <string>

namespace links {

enum class WebPage {
  LiteEdition,   // the forum thread about the lite edition: ForumSiteHost /thread-2823-1-1.html
  DiarySite,     // the diary site's home: DiarySiteHost /
  OnlineHelp,    // the forum's home: ForumSiteHost /
  ResourceSite,  // the main site's home: MainSiteHost /
  UsageHelp,     // the forum thread with the usage help: ForumSiteHost /thread-883-1-1.html
  Forum,         // the forum's bare host, without a "/"
  Updates,       // the forum board of updates: ForumSiteHost /forum-8-1.html
  NeteaseMail,   // 网易邮箱
  SinaMail,      // 新浪邮箱
  Baidu,         // 百度
  Google,        // google
  Sogou,         // 搜狗
  WebDirectory,  // the second site's home (a web directory): SecondSiteHost /
  Translate,     // the second site's translation page: SecondSiteHost /ss/fy.htm
};

// The page's address from the settings in force now; "" when its setting is empty.
std::string PageAddress(WebPage page);

class WebLinks {
 public:
  // Opens the page in the desktop's default browser; nothing for an empty address.
  void OpenPage(WebPage page);

  // Side label "下载精简版" and tray item "下载精简版".
  void OpenLiteEditionPage() { OpenPage(WebPage::LiteEdition); }
  // Side label "官方网站".
  void OpenDiarySitePage() { OpenPage(WebPage::DiarySite); }
  // Tray item "在线求助".
  void OpenOnlineHelpPage() { OpenPage(WebPage::OnlineHelp); }
  // Tray item "岚笺资源网".
  void OpenResourceSitePage() { OpenPage(WebPage::ResourceSite); }
  // Side label "使用帮助".
  void OpenUsageHelpPage() { OpenPage(WebPage::UsageHelp); }
  // Side label "官方论坛".
  void OpenForumPage() { OpenPage(WebPage::Forum); }
  // Tray item "关注更新".
  void OpenUpdatesPage() { OpenPage(WebPage::Updates); }
  // 在线工具 > 信 纸 > "网易邮箱", "新浪邮箱".
  void OpenNeteaseMailPage() { OpenPage(WebPage::NeteaseMail); }
  void OpenSinaMailPage() { OpenPage(WebPage::SinaMail); }
  // 在线工具 > 搜索引擎 > "百度", "google", "搜狗".
  void OpenBaiduPage() { OpenPage(WebPage::Baidu); }
  void OpenGooglePage() { OpenPage(WebPage::Google); }
  void OpenSogouItemPage() { OpenPage(WebPage::Sogou); }
  // 在线工具 > "网址导航", "在线翻译".
  void OpenWebDirectoryPage() { OpenPage(WebPage::WebDirectory); }
  void OpenTranslatePage() { OpenPage(WebPage::Translate); }
};

}  // namespace links
