#include "platform/units.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <climits>

namespace platform {

class Unit::Events : public QObject {
 public:
  explicit Events(Unit& unit) : unit_(unit) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == unit_.widget_.data()) {
      auto* key = static_cast<QKeyEvent*>(event);
      unit_.OnKeyPress(key->key(), key->modifiers());
    }
    return false;
  }

 private:
  Unit& unit_;
};

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString CssColor(Rgb rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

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

bool Unit::Visible() const { return widget_ && !widget_->isHidden(); }

void Unit::SetVisible(bool visible) {
  if (widget_) widget_->setVisible(visible);
}

bool Unit::Attach(Window& window, QWidget* widget, const Place& place, bool visible, const FontDesign& font) {
  if (!window.widget()) {  // units are created only while their window loads
    delete widget;
    return false;
  }
  widget->setParent(window.widget());
  widget->setGeometry(place.left, place.top, place.width, place.height);
  ApplyFont(*widget, font);
  widget->setVisible(visible);
  widget_ = widget;
  return true;
}

void Unit::WatchKeys() {
  if (widget_) widget_->installEventFilter(events_.get());
}

void Unit::OnKeyPress(int, Qt::KeyboardModifiers) {}

// --- EditBox

void EditBox::Create(Window& window, const EditBoxDesign& design) {
  auto* edit = new QLineEdit;
  edit->setMaxLength(INT_MAX);
  edit->setText(Q(design.text));
  edit->setReadOnly(design.readOnly);
  if (design.centred) edit->setAlignment(Qt::AlignCenter);
  if (design.password) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  }
  text_ = design.text;
  if (!Attach(window, edit, design.place, design.visible, design.font)) return;
  WatchKeys();
  // textEdited comes only from the user; writes from code raise ContentChanged in SetText.
  QObject::connect(edit, &QLineEdit::textEdited, context(), [this](const QString& text) {
    text_ = text.toStdString();
    if (ContentChanged) ContentChanged();
  });
}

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
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);  // a caption is text, never markup
  label->setText(Q(design.caption));
  label->setWordWrap(design.wordWrap);
  label->setAlignment(design.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
  QString css;
  if (design.textColor != kDefaultColor) css += QStringLiteral("color: %1;").arg(CssColor(design.textColor));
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
  caption_ = design.caption;
  Attach(window, label, design.place, design.visible, design.font);
}

void Label::Create(Window& window, const LabelDesign& design) { CreateLabel(window, design, false); }

void Label::SetCaption(std::string_view caption) {
  caption_ = std::string(caption);
  if (auto* label = qobject_cast<QLabel*>(widget_.data())) label->setText(Q(caption));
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
  if (!Attach(window, button, design.place, design.visible, design.font)) return;
  QObject::connect(button, &QPushButton::clicked, context(), [this] {
    if (Clicked) Clicked();
  });
}

void Button::SetCaption(std::string_view caption) {
  caption_ = std::string(caption);
  if (auto* button = qobject_cast<QPushButton*>(widget_.data())) button->setText(Q(caption));
}

// --- PictureBox

void PictureBox::Create(Window& window, const PictureBoxDesign& design) {
  auto* label = new QLabel;
  label->setScaledContents(true);
  picture_.clear();
  Attach(window, label, design.place, design.visible, FontDesign{});
}

void PictureBox::SetPicture(const Bytes& picture) {
  picture_ = picture;
  ShowPicture();
}

void PictureBox::ShowPicture() {
  auto* label = qobject_cast<QLabel*>(widget_.data());
  if (!label) return;
  QPixmap pixmap;
  if (!picture_.empty()) pixmap.loadFromData(picture_.data(), static_cast<uint>(picture_.size()));
  label->setPixmap(pixmap);
}

}  // namespace platform
