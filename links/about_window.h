// AboutWindow: "关于岚笺日记本", a fixed frame of 559 x 346 with a background picture stretched over the
// whole window and one label with the about text: the product's name and edition, a motto, what the
// program is, and the addresses of its diary site and forum (from the link settings). It has no buttons;
// the user closes it with the frame's close box.
#pragma once
#include <string>

#include "platform/units.h"
#include "platform/window.h"

namespace links {

// The about text, with the addresses of the settings in force now (a site whose host is empty is left
// out).
std::string AboutText();

class AboutWindow {
 public:
  AboutWindow();
  AboutWindow(const AboutWindow&) = delete;
  AboutWindow& operator=(const AboutWindow&) = delete;

  platform::Window window;

  // The window's units.
  platform::PictureBox background;  // the 800 x 600 picture, stretched over the window
  platform::TransparentLabel text;  // the about text, black (透明标签1)
};

}  // namespace links
