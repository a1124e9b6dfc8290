// Units: the controls a window's struct is made of. Each unit is a member of its window's struct, named
// as the program names it, and is created on the window's widget by the struct's Build function with its
// design (place, stored text, shown or hidden, look). A unit keeps its handlers across loads, and keeps
// its content when its window is destroyed, so code may still read and write it then.
//
// Events are std::function members; an unset one is simply not raised. ContentChanged of the text units
// is raised by every change the user makes and by every write of Text from code, before the write
// returns (even when the text written equals the old one), exactly as typing would.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

#include "platform/bytes.h"
#include "platform/window.h"

class QObject;

namespace platform {

// KeyDown reports Qt key codes (Qt::Key) and the modifier keys held. Both Enter keys count as Enter.
inline bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

struct FontDesign {
  std::string family{};  // "" keeps the default font
  int pixelSize = 0;      // 0 keeps the default size
  bool bold = false;
};

constexpr Rgb kDefaultColor = 0xFFFFFFFFu;  // "no colour of its own"

class Unit {
 public:
  Unit();
  virtual ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // The unit's widget while its window is loaded; nullptr before the first load and after deletion.
  QWidget* widget() const { return widget_; }
  // Whether the unit itself is shown (its window may still be hidden); false while it has no widget.
  bool Visible() const;
  // Shows or hides the unit's widget; the next load starts from the design again.
  void SetVisible(bool visible);

 protected:
  // Puts a new widget at its place on the window, which owns it from then on; false (and the widget
  // deleted) when the window is not loaded.
  bool Attach(Window& window, QWidget* widget, const Place& place, bool visible, const FontDesign& font);
  // A QObject that lives as long as the unit: the context of the unit's connections and its event
  // filter, so nothing calls into a unit that is gone.
  QObject* context() const;
  // Reports each key press in the unit's widget to OnKeyPress; the key still reaches the widget.
  void WatchKeys();
  virtual void OnKeyPress(int key, Qt::KeyboardModifiers modifiers);
  // Reports each press of the left mouse button on the unit's widget to OnLeftButtonDown.
  void WatchLeftButton();
  virtual void OnLeftButtonDown();

  QPointer<QWidget> widget_;

 private:
  class Events;
  std::unique_ptr<Events> events_;
};

// Edit box (single line).
struct EditBoxDesign {
  Place place{};
  std::string text{};
  bool visible = true;
  bool password = false;  // shows each character as "*"
  bool readOnly = false;
  bool centred = false;
  FontDesign font{};
};

class EditBox : public Unit {
 public:
  std::function<void()> ContentChanged;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> KeyDown;

  void Create(Window& window, const EditBoxDesign& design);
  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);

 private:
  void OnKeyPress(int key, Qt::KeyboardModifiers modifiers) override;
  std::string text_;
};

// Super edit box: a multi-line text box.
struct SuperEditBoxDesign {
  Place place{};
  std::string text{};
  bool visible = true;
  bool readOnly = false;
  FontDesign font{};
};

class SuperEditBox : public Unit {
 public:
  std::function<void()> ContentChanged;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> KeyDown;

  void Create(Window& window, const SuperEditBoxDesign& design);
  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);

 private:
  void OnKeyPress(int key, Qt::KeyboardModifiers modifiers) override;
  std::string text_;
  bool writing_ = false;
};

// Label: a caption on its own background, which may be a two-colour gradient.
struct LabelDesign {
  Place place{};
  std::string caption{};
  bool visible = true;
  FontDesign font{};
  Rgb textColor = kDefaultColor;
  Rgb backColor = kDefaultColor;
  Rgb gradientTo = kDefaultColor;  // set: the background runs from backColor to this colour
  bool gradientVertical = false;   // gradient from top to bottom (else from left to right)
  bool wordWrap = false;
  // With wordWrap: lines break only at the caption's spaces and line breaks. Chinese text may otherwise
  // break between any two characters, which can split a word ("输 / 入原密码").
  bool wrapAtSpacesOnly = false;
  bool centred = false;
  bool handCursor = false;  // the pointer is a hand over the label (it acts on a click)
  // A framed label draws a two-pixel frame inside its edges: an outer line, its top and left in one
  // colour and its bottom and right in another, and an inner line.
  bool framed = false;
  Rgb frameOuterTopLeftColor = 0xA0A0A8;
  Rgb frameOuterBottomRightColor = 0xFFFFFF;
  Rgb frameInnerColor = 0xDCDCE2;
};

// The lines of a framed label's frame, each with a colour of its own.
enum class FrameLine { OuterTopLeft, OuterBottomRight, Inner };

class Label : public Unit {
 public:
  // The left mouse button went down on the label.
  std::function<void()> LeftButtonDown;

  void Create(Window& window, const LabelDesign& design);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  // The colour of a line of a framed label's frame; shown at once.
  Rgb FrameColor(FrameLine line) const;
  void SetFrameColor(FrameLine line, Rgb color);

 protected:
  void CreateLabel(Window& window, const LabelDesign& design, bool transparent);

 private:
  void OnLeftButtonDown() override;
  void ShowFrame();
  void ShowCaption();
  std::string caption_;
  bool wrapAtSpacesOnly_ = false;
  Rgb frameColors_[3] = {0, 0, 0};
};

// Transparent label: a caption drawn straight over whatever lies beneath it.
class TransparentLabel : public Label {
 public:
  void Create(Window& window, const LabelDesign& design);
};

// Button (the program's "super button").
struct ButtonDesign {
  Place place{};
  std::string caption{};
  std::string tip{};
  bool visible = true;
  FontDesign font{};
  Rgb textColor = kDefaultColor;
  // The face runs from faceTopColor at the top to faceBottomColor at the bottom; with neither set the
  // button has the system's look.
  Rgb faceTopColor = kDefaultColor;
  Rgb faceBottomColor = kDefaultColor;
};

// The two ends of a button face's gradient.
enum class FaceEnd { Top, Bottom };

// A click, Space or Return (Enter) on the focused button presses it.
class Button : public Unit {
 public:
  std::function<void()> Clicked;

  void Create(Window& window, const ButtonDesign& design);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  // The face colour at one end of the gradient; shown at once. kDefaultColor when unset.
  Rgb FaceColor(FaceEnd end) const;
  void SetFaceColor(FaceEnd end, Rgb color);
  // A picture on the face at its own size, centred when the caption is empty, else before it; empty
  // bytes (or bytes that are no picture) show none. Each load starts without one.
  const Bytes& Picture() const { return picture_; }
  void SetPicture(const Bytes& picture);

 private:
  void ShowLook();
  void ShowPicture();
  std::string caption_;
  Bytes picture_;
  Rgb textColor_ = kDefaultColor;
  Rgb faceColors_[2] = {kDefaultColor, kDefaultColor};
};

// Picture box: shows picture bytes (GIF, PNG, JPEG) at once, scaled to its place.
struct PictureBoxDesign {
  Place place{};
  bool visible = true;
  Rgb backColor = kDefaultColor;  // the colour around and behind the picture; unset: transparent
  // false: the picture is stretched over the whole box. true: it is scaled to fit inside the box with
  // its proportions kept, centred, and an animated picture plays its frames.
  bool fitAndAnimate = false;
};

class PictureBox : public Unit {
 public:
  void Create(Window& window, const PictureBoxDesign& design);
  const Bytes& Picture() const { return picture_; }
  void SetPicture(const Bytes& picture);
  Rgb BackColor() const { return backColor_; }
  void SetBackColor(Rgb color);

 private:
  void ShowPicture();
  Bytes picture_;
  Rgb backColor_ = kDefaultColor;
  bool fitAndAnimate_ = false;
};

}  // namespace platform
