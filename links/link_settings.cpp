/*
 * Each link setting is read from its environment variable, with a default built in from
 * link_defaults.h. Every accessor reads the environment again on each call, so a changed variable
 * is seen by the next caller. SiteAddress joins a host and a path into a page address.
 */
#include "links/link_settings.h"

#include <cstdlib>

#include "links/link_defaults.h"

namespace links {
namespace {
// A variable that is set to the empty string still counts as set, so it gives "" and switches the
// link off instead of falling back to the default.
std::string Setting(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string(fallback);
}
}  // namespace

std::string ForumSiteHost() { return Setting("DIARY_FORUM_SITE_HOST", DIARY_FORUM_SITE_HOST_DEFAULT); }
std::string DiarySiteHost() { return Setting("DIARY_DIARY_SITE_HOST", DIARY_DIARY_SITE_HOST_DEFAULT); }
std::string MainSiteHost() { return Setting("DIARY_MAIN_SITE_HOST", DIARY_MAIN_SITE_HOST_DEFAULT); }
std::string SecondSiteHost() { return Setting("DIARY_SECOND_SITE_HOST", DIARY_SECOND_SITE_HOST_DEFAULT); }

std::string NeteaseMailAddress() { return Setting("DIARY_NETEASE_MAIL_ADDRESS", DIARY_NETEASE_MAIL_ADDRESS_DEFAULT); }
std::string SinaMailAddress() { return Setting("DIARY_SINA_MAIL_ADDRESS", DIARY_SINA_MAIL_ADDRESS_DEFAULT); }
std::string BaiduAddress() { return Setting("DIARY_BAIDU_ADDRESS", DIARY_BAIDU_ADDRESS_DEFAULT); }
std::string GoogleAddress() { return Setting("DIARY_GOOGLE_ADDRESS", DIARY_GOOGLE_ADDRESS_DEFAULT); }
std::string SogouAddress() { return Setting("DIARY_SOGOU_ADDRESS", DIARY_SOGOU_ADDRESS_DEFAULT); }

std::string SiteAddress(const std::string& host, const std::string& path) {
  return host.empty() ? std::string() : "http://" + host + path;
}

}  // namespace links
