// Where the web links lead. The product's four web sites are host names (a port may follow:
// "127.0.0.1:8080"); every page of them is an unencrypted address "http://" + host + path. The outside
// services' start pages are whole addresses. Each is a build setting (CMake cache variable, defaults
// under the reserved .example domain) that an environment variable of the same name overrides at run
// time; an empty value switches the links that use it off (nothing is opened or loaded).
#pragma once
#include <string>

namespace links {

std::string ForumSiteHost();   // DIARY_FORUM_SITE_HOST: the product's forum
std::string DiarySiteHost();   // DIARY_DIARY_SITE_HOST: its diary site
std::string MainSiteHost();    // DIARY_MAIN_SITE_HOST: its main site
std::string SecondSiteHost();  // DIARY_SECOND_SITE_HOST: its second site, which serves the advert pane

std::string NeteaseMailAddress();  // DIARY_NETEASE_MAIL_ADDRESS: 网易邮箱 web mail
std::string SinaMailAddress();     // DIARY_SINA_MAIL_ADDRESS: 新浪邮箱 web mail
std::string BaiduAddress();        // DIARY_BAIDU_ADDRESS: 百度 search, /index.php with its tn partner code
std::string GoogleAddress();       // DIARY_GOOGLE_ADDRESS: google web search, /webhp with its query keys
std::string SogouAddress();        // DIARY_SOGOU_ADDRESS: 搜狗 web search, / with its id fragment

// "http://" + host + path; "" when the host is empty.
std::string SiteAddress(const std::string& host, const std::string& path);

}  // namespace links
