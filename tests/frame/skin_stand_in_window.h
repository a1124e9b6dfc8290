// What the skin tests apply Skin.ini to: a stand-in for the main window, 400 x 300 on a blue background,
// with the fourteen targets of the border colour and the background picture; and PNG pictures of one
// colour to show on it.
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <vector>

#include "frame/skin_settings.h"
#include "frame/window_background.h"
#include "platform/bytes.h"
#include "platform/units.h"
#include "platform/window.h"
#include "resources/program_resources.h"
#include "support/border_colours.h"

namespace frame_test {

inline platform::Bytes Png(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return platform::Bytes(png.begin(), png.end());
}

// A test fixture's base: LoadStandIn in SetUp, UnloadStandIn in TearDown.
class SkinStandInWindow {
 protected:
  void LoadStandIn() {
    resources::LoadProgramResources();
    window.Build = [this] {
      panel.Create(window, {.place = {160, 152, 100, 50}, .framed = true});
      for (platform::Button* b : {&newButton, &printButton, &deleteButton, &minimize, &maximize, &close}) {
        b->Create(window, {.place = {340, 100, 30, 22}});
      }
      mood.Create(window, {.place = {300, 200, 35, 30}});
      weather.Create(window, {.place = {340, 200, 38, 30}});
      background.Attach(window.widget());
    };
    platform::LoadWindow(window, false);
  }
  void UnloadStandIn() { platform::UnloadWindow(window); }

  frame::BorderColorTargets Targets() {
    return {&panel, &newButton, &printButton, &deleteButton, &mood, &weather, &minimize, &maximize, &close};
  }
  // Every target's colour, in the rows' order.
  std::vector<platform::Rgb> TargetColours() { return testsupport::BorderColours(Targets()); }

  platform::Window window{platform::WindowDesign{.width = 400, .height = 300, .backgroundColor = 0x0000FF}};
  platform::Label panel;
  platform::Button newButton, printButton, deleteButton, minimize, maximize, close;
  platform::PictureBox mood, weather;
  frame::WindowBackground background;
};

}  // namespace frame_test
