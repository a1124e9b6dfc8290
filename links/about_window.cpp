/*
 * Builds the about text and the about window. AboutText joins fixed lines with an address line for
 * each configured site. The window loads program resources, then sets up a Build callback that
 * fixes the frame size and places a full-size background picture and a word-wrapped label holding
 * the text.
 */
#include "links/about_window.h"

#include "links/link_settings.h"
#include "resources/program_resources.h"

namespace links {
namespace {
constexpr int kWidth = 559;
constexpr int kHeight = 346;
}  // namespace

std::string AboutText() {
  std::string text =
      "岚笺日记本 v2012 0225原版\n"
      "一笺一心情，一页一流年。\n\n"
      "岚笺日记本是一个小巧的个人日记本：用带格式的文字和图片写日记，记下日期、心情和天气，"
      "还可以配上背景音乐；整本日记保存在程序旁的一个数据文件里，复制程序所在的文件夹就能带走。"
      "它简单、安静，只属于你自己，自发布以来受到许多喜欢写日记的朋友的喜爱。\n";
  // Each address line is added only when SiteAddress returns something. The diary site uses the
  // path "/" and the forum an empty path.
  if (const std::string site = SiteAddress(DiarySiteHost(), "/"); !site.empty()) text += "\n日记网站：" + site;
  if (const std::string forum = SiteAddress(ForumSiteHost(), ""); !forum.empty()) text += "\n官方论坛：" + forum;
  return text;
}

AboutWindow::AboutWindow()
    : window(platform::WindowDesign{
          .title = "关于岚笺日记本",
          .width = kWidth,
          .height = kHeight,
          .icon = resources::ProgramIconPath(),
          .closeOnEscape = true,
      }) {
  // This must come before Build, which reads the background through ResourceBytes.
  resources::LoadProgramResources();  // the background picture
  // The callback captures `this`, which is why the header forbids copying the window.
  window.Build = [this] {
    // A fixed frame: the window keeps its size.
    window.widget()->setFixedSize(kWidth, kHeight);
    background.Create(window, {.place = {0, 0, kWidth, kHeight}});
    background.SetPicture(resources::ResourceBytes(":/about/about_background.jpg"));
    // This rectangle sits inside the 559 x 346 frame, over the background.
    text.Create(window, {.place = {104, 83, 352, 173},
                         .caption = AboutText(),
                         .font = {.pixelSize = 12},
                         .textColor = 0x000000,
                         .wordWrap = true});
  };
}

}  // namespace links
