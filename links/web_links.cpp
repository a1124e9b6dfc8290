/*
 * Maps each WebPage either to a site host plus a fixed path or to a whole service address taken
 * from the settings. OpenPage then passes that address to the platform launcher. Settings are read
 * afresh on every call, so nothing is cached between clicks.
 */
#include "links/web_links.h"

#include "links/link_settings.h"
#include "platform/launcher.h"

namespace links {

std::string PageAddress(WebPage page) {
  switch (page) {
    // Pages on the same host differ only in their path; the forum host alone serves five of these
    // cases.
    case WebPage::LiteEdition: return SiteAddress(ForumSiteHost(), "/thread-2823-1-1.html");
    case WebPage::DiarySite: return SiteAddress(DiarySiteHost(), "/");
    case WebPage::OnlineHelp: return SiteAddress(ForumSiteHost(), "/");
    case WebPage::ResourceSite: return SiteAddress(MainSiteHost(), "/");
    case WebPage::UsageHelp: return SiteAddress(ForumSiteHost(), "/thread-883-1-1.html");
    case WebPage::Forum: return SiteAddress(ForumSiteHost(), "");
    case WebPage::Updates: return SiteAddress(ForumSiteHost(), "/forum-8-1.html");
    case WebPage::NeteaseMail: return NeteaseMailAddress();
    case WebPage::SinaMail: return SinaMailAddress();
    case WebPage::Baidu: return BaiduAddress();
    case WebPage::Google: return GoogleAddress();
    case WebPage::Sogou: return SogouAddress();
    case WebPage::WebDirectory: return SiteAddress(SecondSiteHost(), "/");
    case WebPage::Translate: return SiteAddress(SecondSiteHost(), "/ss/fy.htm");
  }
  // Reached only for a value outside the enumerators, such as one cast from an int; the "" it
  // gives is opened as nothing.
  return {};
}

void WebLinks::OpenPage(WebPage page) {
  const std::string address = PageAddress(page);
  // Nothing is reported: a page that cannot be opened has no visible effect, as a browser that does not
  // start has none.
  if (!address.empty()) platform::OpenWebAddress(address);
}

}  // namespace links
