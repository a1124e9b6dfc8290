/*
 * Wraps a QComboBox, keeping a copy of the item texts and the current index in step with the
 * widget. Any index outside the items becomes -1; for example, index 3 with three items. The
 * signal handler always updates current_, but raises SelectionChanged only when SetCurrentIndex is
 * not writing.
 */
#include "platform/combo_box.h"

#include <QComboBox>

namespace platform {

void ComboBox::Create(Window& window, const ComboBoxDesign& design) {
  items_ = design.items;
  current_ = design.currentIndex >= 0 && design.currentIndex < ItemCount() ? design.currentIndex : -1;
  auto* box = new QComboBox;
  for (const std::string& item : items_) box->addItem(QString::fromStdString(item));
  box->setCurrentIndex(current_);
  if (!Attach(window, box, design.place, design.visible, design.font)) return;
  QObject::connect(box, &QComboBox::currentIndexChanged, context(), [this](int index) {
    current_ = index;
    if (!writing_ && SelectionChanged) SelectionChanged();
  });
}

std::string ComboBox::ItemText(int index) const {
  return index >= 0 && index < ItemCount() ? items_[static_cast<std::size_t>(index)] : std::string();
}

void ComboBox::SetCurrentIndex(int index) {
  current_ = index >= 0 && index < ItemCount() ? index : -1;
  if (auto* box = qobject_cast<QComboBox*>(widget_.data())) {
    writing_ = true;
    box->setCurrentIndex(current_);
    writing_ = false;
  }
}

}  // namespace platform
