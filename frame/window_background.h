// The background picture of a window, drawn under all its units in one of four picture modes. The window
// keeps its background colour where the picture does not reach.
#pragma once
#include <memory>

#include "platform/bytes.h"

class QWidget;

namespace frame {

// How the picture is laid out on the window; the numbers are the ones the skin settings keep.
enum class PictureMode {
  TopLeft = 0,  // "左上": once, at the top left, at its own size
  Tile = 1,     // "平铺": repeated from the top left over the whole window
  Centre = 2,   // "居中": once, in the middle, at its own size
  Stretch = 3,  // "缩放": stretched over the whole window
};

class WindowBackground {
 public:
  WindowBackground();
  ~WindowBackground();
  WindowBackground(const WindowBackground&) = delete;
  WindowBackground& operator=(const WindowBackground&) = delete;

  // Draws on this window from now on (a later call moves the drawing to another window); nullptr stops.
  void Attach(QWidget* window);

  // The picture's bytes (JPEG, PNG, GIF, BMP); shown at once. Bytes that are no picture show none.
  void SetPicture(const platform::Bytes& picture);
  const platform::Bytes& Picture() const;
  // Whether the picture's bytes decode to a picture.
  bool HasDrawablePicture() const;

  void SetMode(PictureMode mode);
  PictureMode Mode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace frame
