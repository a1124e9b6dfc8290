/*
 * Puts a Qt date box with a calendar pop-up on a window and keeps a DateTime value in step with
 * it. Create starts the value at the current time, attaches the box and shows the value. ShowValue
 * writes the day into the box with writing_ set, so the dateChanged handler ignores writes made by
 * code. A change made by the user replaces the day, keeps the time fraction and raises
 * DateChanged.
 */
#include "platform/date_picker.h"

#include <QDate>
#include <QDateEdit>
#include <QLocale>
#include <cmath>

namespace platform {
namespace {

// Goes through GetYear, GetMonth and GetDay, so a value that is no date shows as 30 Dec 1899.
QDate ToQDate(DateTime value) { return QDate(GetYear(value), GetMonth(value), GetDay(value)); }

}  // namespace

void DatePicker::Create(Window& window, const DatePickerDesign& design) {
  value_ = GetNow();
  auto* edit = new QDateEdit;
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("yyyy-M-d"));
  edit->setMinimumDate(QDate(100, 1, 1));
  edit->setMaximumDate(QDate(9999, 12, 31));
  // The calendar in the program's language: 十二月, 周一 ... 周日.
  edit->setLocale(QLocale(QLocale::Chinese, QLocale::China));
  // When Attach fails, no box is shown and no handler is connected; value_ keeps the GetNow time.
  if (!Attach(window, edit, design.place, design.visible, design.font)) return;
  ShowValue();
  QObject::connect(edit, &QDateEdit::dateChanged, context(), [this](QDate date) {
    if (writing_ || !date.isValid()) return;
    // The new day with the time of day the value had.
    const double time = value_ - std::floor(value_);
    value_ = MakeDateTime(date.year(), date.month(), date.day()) + (std::isfinite(time) ? time : 0);
    if (DateChanged) DateChanged();
  });
}

void DatePicker::SetDateValue(DateTime value) {
  value_ = value;
  ShowValue();
}

void DatePicker::ShowValue() {
  auto* edit = qobject_cast<QDateEdit*>(widget_.data());
  if (!edit) return;
  // Without this flag, setDate would fire dateChanged and raise DateChanged for a write made by
  // code.
  writing_ = true;
  edit->setDate(ToQDate(value_));
  writing_ = false;
}

}  // namespace platform
