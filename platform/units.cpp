/*
 * Unit is the base of the window controls. Attach gives a built widget to the window, places it,
 * sets its font and visibility, and keeps it in widget_. Each Unit owns one Events object, which
 * is both the event filter that feeds the virtual key and mouse handlers and the context of every
 * signal connection, so those connections end with the unit. Each Create stores the design's
 * values in members first, then attaches, then applies them through Show helpers. Those helpers do
 * nothing while there is no widget, so setters called before Create only store.
 */
#include "platform/units.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QBuffer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <climits>

namespace platform {

class Unit::Events : public QObject {
 public:
  explicit Events(Unit& unit) : unit_(unit) {}
  // Only events on the unit's own widget count. Returning false lets the widget handle every event
  // as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == unit_.widget_.data()) {
      auto* key = static_cast<QKeyEvent*>(event);
      unit_.OnKeyPress(key->key(), key->modifiers());
    }
    if (event->type() == QEvent::MouseButtonPress && watched == unit_.widget_.data() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      unit_.OnLeftButtonDown();
    }
    return false;
  }

 private:
  Unit& unit_;
};

namespace {

// The explicit length keeps embedded null characters and needs no terminator.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Keeps the low 24 bits as six hex digits, zero-padded: 0x1F gives "#00001f".
QString CssColor(Rgb rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

QColor ToQColor(Rgb rgb) { return QColor::fromRgb(rgb & 0xFFFFFF); }

// A label that draws a two-pixel frame over its edges (see LabelDesign::framed).
class FramedLabel : public QLabel {
 public:
  // colors[0] for the top and left edges, [1] for the bottom and right edges, [2] for the
  // rectangle one pixel inside. ShowFrame fills them.
  Rgb colors[3] = {0, 0, 0};

 protected:
  // Drawn after QLabel's own painting, so the frame lies over text and background. Example: width
  // 10 gives r = 9, and drawRect(1, 1, 7, 7) covers pixels 1 to 8, just inside the outer lines.
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    QPainter p(this);
    const int r = width() - 1, b = height() - 1;
    p.setPen(ToQColor(colors[0]));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(ToQColor(colors[1]));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
    p.setPen(ToQColor(colors[2]));
    p.drawRect(1, 1, r - 2, b - 2);
  }
};

// Return or Enter on a focused button presses it, as Space does. Qt gives buttons that key only inside
// dialogs; the program's windows are plain widgets.
class EnterPressesButton : public QObject {
 public:
  // Parented to the button, so the filter is deleted with it.
  explicit EnterPressesButton(QPushButton* button) : QObject(button) { button->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter counts. Any other modifier, such as Ctrl+Return, passes through untouched.
    if (!IsEnterKey(key->key()) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    // A held key is consumed on repeats but clicks only once.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

// An empty design leaves the inherited font alone. Otherwise bold always follows the design (false
// clears it), and the size changes only when it is positive.
void ApplyFont(QWidget& widget, const FontDesign& design) {
  if (design.family.empty() && design.pixelSize == 0 && !design.bold) return;
  QFont font = widget.font();
  if (!design.family.empty()) font.setFamilies({Q(design.family)});
  if (design.pixelSize > 0) font.setPixelSize(design.pixelSize);
  font.setBold(design.bold);
  widget.setFont(font);
}

}  // namespace

Unit::Unit() : events_(std::make_unique<Events>(*this)) {}
Unit::~Unit() = default;

QObject* Unit::context() const { return events_.get(); }

// Reads the widget's own hidden flag, not whether its window is on screen.
bool Unit::Visible() const { return widget_ && !widget_->isHidden(); }

void Unit::SetVisible(bool visible) {
  if (widget_) widget_->setVisible(visible);
}

// Takes ownership of widget. On false it has already been deleted, so callers must return at once.
bool Unit::Attach(Window& window, QWidget* widget, const Place& place, bool visible, const FontDesign& font) {
  if (!window.widget()) {  // units are created only while their window loads
    delete widget;
    return false;
  }
  widget->setParent(window.widget());
  widget->setGeometry(place.left, place.top, place.width, place.height);
  ApplyFont(*widget, font);
  widget->setVisible(visible);
  // Set last. Until then the Show helpers and setters find no widget and only store values.
  widget_ = widget;
  return true;
}

void Unit::WatchKeys() {
  if (widget_) widget_->installEventFilter(events_.get());
}

// Does nothing here; subclasses override it to raise their own events.
void Unit::OnKeyPress(int, Qt::KeyboardModifiers) {}

void Unit::WatchLeftButton() {
  if (widget_) widget_->installEventFilter(events_.get());
}

void Unit::OnLeftButtonDown() {}

// --- EditBox

void EditBox::Create(Window& window, const EditBoxDesign& design) {
  auto* edit = new QLineEdit;
  // Lifts QLineEdit's default length limit of 32767.
  edit->setMaxLength(INT_MAX);
  edit->setText(Q(design.text));
  edit->setReadOnly(design.readOnly);
  if (design.centred) edit->setAlignment(Qt::AlignCenter);
  if (design.password) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  }
  // text_ holds the design text even when Attach fails.
  text_ = design.text;
  if (!Attach(window, edit, design.place, design.visible, design.font)) return;
  WatchKeys();
  // textEdited comes only from the user; writes from code raise ContentChanged in SetText.
  QObject::connect(edit, &QLineEdit::textEdited, context(), [this](const QString& text) {
    // text_ is updated before ContentChanged, so the handler reads the new text.
    text_ = text.toStdString();
    if (ContentChanged) ContentChanged();
  });
}

// Raises ContentChanged even with no widget or an unchanged text. setText does not emit
// textEdited, so the event comes once.
void EditBox::SetText(std::string_view text) {
  text_ = std::string(text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget_.data())) edit->setText(Q(text));
  if (ContentChanged) ContentChanged();
}

void EditBox::OnKeyPress(int key, Qt::KeyboardModifiers modifiers) {
  if (KeyDown) KeyDown(key, modifiers);
}

// --- SuperEditBox

void SuperEditBox::Create(Window& window, const SuperEditBoxDesign& design) {
  // Unlike textEdited, textChanged also fires for writes from code, hence the writing_ flag.
  auto* edit = new QPlainTextEdit;
  edit->setPlainText(Q(design.text));
  edit->setReadOnly(design.readOnly);
  text_ = design.text;
  if (!Attach(window, edit, design.place, design.visible, design.font)) return;
  WatchKeys();
  QObject::connect(edit, &QPlainTextEdit::textChanged, context(), [this, edit] {
    if (writing_) return;  // SetText raises the event itself
    text_ = edit->toPlainText().toStdString();
    if (ContentChanged) ContentChanged();
  });
}

void SuperEditBox::SetText(std::string_view text) {
  text_ = std::string(text);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget_.data())) {
    // setPlainText emits textChanged while it runs. The flag makes the handler ignore it, and the
    // event is raised once below.
    writing_ = true;
    edit->setPlainText(Q(text));
    writing_ = false;
  }
  if (ContentChanged) ContentChanged();
}

void SuperEditBox::OnKeyPress(int key, Qt::KeyboardModifiers modifiers) {
  if (KeyDown) KeyDown(key, modifiers);
}

// --- Label, TransparentLabel

void Label::CreateLabel(Window& window, const LabelDesign& design, bool transparent) {
  // Stored before the widget exists, so ShowFrame can apply them after Attach.
  frameColors_[static_cast<int>(FrameLine::OuterTopLeft)] = design.frameOuterTopLeftColor;
  frameColors_[static_cast<int>(FrameLine::OuterBottomRight)] = design.frameOuterBottomRightColor;
  frameColors_[static_cast<int>(FrameLine::Inner)] = design.frameInnerColor;
  // Only a framed label paints a frame; for a plain QLabel the colours are kept but ShowFrame
  // shows nothing.
  QLabel* label = design.framed ? new FramedLabel : new QLabel;
  label->setTextFormat(Qt::PlainText);  // a caption is text, never markup
  label->setWordWrap(design.wordWrap);
  label->setAlignment(design.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
  QString css;
  if (design.textColor != kDefaultColor) css += QStringLiteral("color: %1;").arg(CssColor(design.textColor));
  // Transparent wins over any colour, and a gradient needs both colours. Vertical gives x2:0, y2:1
  // (top to bottom); horizontal gives x2:1, y2:0 (left to right).
  if (transparent) {
    css += QStringLiteral("background: transparent;");
  } else if (design.backColor != kDefaultColor && design.gradientTo != kDefaultColor) {
    css += QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:%1, y2:%2, stop:0 %3, stop:1 %4);")
               .arg(design.gradientVertical ? 0 : 1)
               .arg(design.gradientVertical ? 1 : 0)
               .arg(CssColor(design.backColor), CssColor(design.gradientTo));
  } else if (design.backColor != kDefaultColor) {
    css += QStringLiteral("background: %1;").arg(CssColor(design.backColor));
  }
  if (!css.isEmpty()) label->setStyleSheet(css);
  if (design.handCursor) label->setCursor(Qt::PointingHandCursor);
  caption_ = design.caption;
  wrapAtSpacesOnly_ = design.wrapAtSpacesOnly;
  // ShowCaption and ShowFrame need widget_, so they run only after Attach.
  if (!Attach(window, label, design.place, design.visible, design.font)) return;
  ShowCaption();
  ShowFrame();
  WatchLeftButton();
}

void Label::OnLeftButtonDown() {
  if (LeftButtonDown) LeftButtonDown();
}

Rgb Label::FrameColor(FrameLine line) const { return frameColors_[static_cast<int>(line)]; }

void Label::SetFrameColor(FrameLine line, Rgb color) {
  frameColors_[static_cast<int>(line)] = color;
  ShowFrame();
}

void Label::ShowFrame() {
  auto* framed = dynamic_cast<FramedLabel*>(widget_.data());
  if (!framed) return;
  for (int i = 0; i < 3; ++i) framed->colors[i] = frameColors_[i];
  // update() repaints with the new colours.
  framed->update();
}

void Label::Create(Window& window, const LabelDesign& design) { CreateLabel(window, design, false); }

void Label::SetCaption(std::string_view caption) {
  caption_ = std::string(caption);
  ShowCaption();
}

void Label::ShowCaption() {
  auto* label = qobject_cast<QLabel*>(widget_.data());
  if (!label) return;
  QString shown = Q(caption_);
  if (wrapAtSpacesOnly_) {
    // A word joiner (U+2060, drawn as nothing) between two characters that are not white space takes
    // away the break opportunity between them.
    QString joined;
    joined.reserve(shown.size() * 2);
    // Example: "ab c" becomes a, U+2060, b, space, c. Nothing goes after a high surrogate, so a
    // surrogate pair is never split.
    for (qsizetype i = 0; i < shown.size(); ++i) {
      joined += shown[i];
      const bool pairStart = shown[i].isHighSurrogate();
      if (i + 1 < shown.size() && !pairStart && !shown[i].isSpace() && !shown[i + 1].isSpace()) {
        joined += QChar(0x2060);
      }
    }
    shown = joined;
  }
  label->setText(shown);
}

void TransparentLabel::Create(Window& window, const LabelDesign& design) { CreateLabel(window, design, true); }

// --- Button

void Button::Create(Window& window, const ButtonDesign& design) {
  auto* button = new QPushButton(Q(design.caption));
  if (!design.tip.empty()) button->setToolTip(Q(design.tip));
  if (design.textColor != kDefaultColor) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(design.textColor & 0xFFFFFF));
    button->setPalette(palette);
  }
  caption_ = design.caption;
  textColor_ = design.textColor;
  faceColors_[static_cast<int>(FaceEnd::Top)] = design.faceTopColor;
  faceColors_[static_cast<int>(FaceEnd::Bottom)] = design.faceBottomColor;
  picture_.clear();
  if (!Attach(window, button, design.place, design.visible, design.font)) return;
  // Without this filter Return and Enter would not press the button in the program's plain
  // windows.
  new EnterPressesButton(button);  // owned by the button
  ShowLook();
  // click() from the Enter filter also emits clicked, so Clicked fires for the mouse, Space and
  // Enter alike.
  QObject::connect(button, &QPushButton::clicked, context(), [this] {
    if (Clicked) Clicked();
  });
}

Rgb Button::FaceColor(FaceEnd end) const { return faceColors_[static_cast<int>(end)]; }

void Button::SetFaceColor(FaceEnd end, Rgb color) {
  faceColors_[static_cast<int>(end)] = color;
  ShowLook();
}

void Button::ShowLook() {
  auto* button = qobject_cast<QPushButton*>(widget_.data());
  if (!button) return;
  // Both colours unset means an empty style sheet, the style's native look. For the border, the
  // top colour is darkened to 140 percent.
  const Rgb ownTop = FaceColor(FaceEnd::Top);
  const Rgb ownBottom = FaceColor(FaceEnd::Bottom);
  if (ownTop == kDefaultColor && ownBottom == kDefaultColor) {
    button->setStyleSheet(QString());
    return;
  }
  // A face of its own: a vertical gradient between the two colours (one unset colour takes the other),
  // a thin darker border, and the text colour of the design; pressed, the gradient turns over.
  const Rgb top = ownTop != kDefaultColor ? ownTop : ownBottom;
  const Rgb bottom = ownBottom != kDefaultColor ? ownBottom : ownTop;
  const QString border = ToQColor(top).darker(140).name();
  QString css = QStringLiteral(
                    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
                    " border: 1px solid %3; border-radius: 2px; padding: 0px; %4 }"
                    " QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2,"
                    " stop:1 %1); }")
                    .arg(CssColor(top), CssColor(bottom), border,
                         textColor_ != kDefaultColor ? QStringLiteral("color: %1;").arg(CssColor(textColor_))
                                                     : QString());
  button->setStyleSheet(css);
}

void Button::SetPicture(const Bytes& picture) {
  picture_ = picture;
  ShowPicture();
}

void Button::ShowPicture() {
  auto* button = qobject_cast<QPushButton*>(widget_.data());
  if (!button) return;
  QPixmap pixmap;
  // Bytes that fail to decode give a null pixmap, which clears the icon. A picture shows at its
  // own pixel size.
  if (!picture_.empty()) pixmap.loadFromData(picture_.data(), static_cast<uint>(picture_.size()));
  button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
  if (!pixmap.isNull()) button->setIconSize(pixmap.size());
}

void Button::SetCaption(std::string_view caption) {
  caption_ = std::string(caption);
  // caption_ changes even when there is no widget yet.
  if (auto* button = qobject_cast<QPushButton*>(widget_.data())) button->setText(Q(caption));
}

// --- PictureBox

void PictureBox::Create(Window& window, const PictureBoxDesign& design) {
  auto* label = new QLabel;
  fitAndAnimate_ = design.fitAndAnimate;
  // With fitAndAnimate the picture plays as a centred movie. Otherwise a static picture is
  // stretched over the whole label.
  if (fitAndAnimate_) {
    label->setAlignment(Qt::AlignCenter);
  } else {
    label->setScaledContents(true);
  }
  picture_.clear();
  backColor_ = design.backColor;
  // An empty FontDesign leaves the font as it is (ApplyFont returns early).
  if (!Attach(window, label, design.place, design.visible, FontDesign{})) return;
  // Applies the stored colour now that the widget exists.
  SetBackColor(backColor_);
}

void PictureBox::SetPicture(const Bytes& picture) {
  picture_ = picture;
  ShowPicture();
}

void PictureBox::SetBackColor(Rgb color) {
  backColor_ = color;
  auto* label = qobject_cast<QLabel*>(widget_.data());
  if (!label) return;
  label->setStyleSheet(color == kDefaultColor ? QString()
                                              : QStringLiteral("background: %1;").arg(CssColor(color)));
}

void PictureBox::ShowPicture() {
  auto* label = qobject_cast<QLabel*>(widget_.data());
  if (!label) return;
  // The label lets go of the old movie before it is deleted, so it never holds a freed one.
  if (QMovie* old = label->movie()) {
    label->setMovie(nullptr);
    delete old;
  }
  if (!fitAndAnimate_) {
    QPixmap pixmap;
    if (!picture_.empty()) pixmap.loadFromData(picture_.data(), static_cast<uint>(picture_.size()));
    label->setPixmap(pixmap);
    return;
  }
  // Clears any static picture left from before.
  label->setPixmap(QPixmap());
  if (picture_.empty()) return;
  // The movie reads the picture from its own copy of the bytes, so a later SetPicture cannot pull them
  // away under it.
  auto* buffer = new QBuffer;
  buffer->setData(reinterpret_cast<const char*>(picture_.data()), static_cast<qsizetype>(picture_.size()));
  auto* movie = new QMovie(buffer, QByteArray(), label);
  // The buffer is deleted with the movie, and the movie with the label.
  buffer->setParent(movie);
  // Bytes QMovie cannot read leave the box empty.
  if (!movie->isValid()) {
    delete movie;
    return;
  }
  // A picture larger than the box is scaled down to fit it; a smaller one keeps its size.
  movie->jumpToFrame(0);
  // Example: a 400x300 frame in a 200x200 box scales to 200x150; a 100x50 frame stays 100x50.
  QSize size = movie->frameRect().size();
  if (!size.isEmpty() && (size.width() > label->width() || size.height() > label->height())) {
    size.scale(label->size(), Qt::KeepAspectRatio);
    movie->setScaledSize(size);
  }
  label->setMovie(movie);
  movie->start();
}

}  // namespace platform
