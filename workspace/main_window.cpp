#include "workspace/main_window.h"

#include "workspace/program_resources.h"

namespace diary {

MainWindow::MainWindow()
    : window(platform::WindowDesign{
          .title = "岚笺日记本 v2012 0225原版",
          .width = 1001,
          .height = 688,
          .frameless = true,
          .visible = false,
          .backgroundColor = 0xFFFFFF,
          .icon = ProgramIconPath(),
      }) {
  window.Build = [this] {
    // The lower left panel first: the units created later stand above it (the user's name caption).
    标签10.Create(window, {.place = {0, 414, 168, 248}, .backColor = 0xFFFFFF});
    图形按钮1.Create(window, {.place = {-91, 336, 275, 351}});
    图形按钮1.SetPicture(ResourceBytes(":/window/side_picture.png"));
    编辑框4.Create(window, {.visible = false, .readOnly = true});
    透明标签8.Create(window, {.place = {3, 418, 155, 32}, .caption = "岚\n笺\n日\n记\n本"});
    关闭.Create(window, {.place = {966, 5, 30, 22},
                         .caption = "Χ",
                         .tip = "关闭日记",
                         .font = {.family = "方正姚体", .pixelSize = 16, .bold = true},
                         .textColor = 0xFFFFFF});
    超级编辑框1.Create(window, {.visible = false});
  };
}

}  // namespace diary
