// Dates. A date-time is an OLE-automation day count held in a double: whole days since 30 Dec 1899,
// the time of day as the fraction.
#pragma once
#include <string>
#include <string_view>

namespace platform {

using DateTime = double;

// The current local date and time.
DateTime GetNow();
// Builds a date-time from its parts (no range checks beyond those of the calendar).
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The date-time that a date text names ("2012-2-5", "2012-02-05", "2012/2/5", optionally followed by a
// time "13:45:10"); ok is false and the result 0 when the text is no date.
DateTime TextToDateTime(std::string_view text, bool* ok = nullptr);
int GetYear(DateTime d);
int GetMonth(DateTime d);  // 1-12
int GetDay(DateTime d);    // 1-31
// The diary's EntryDate text of a date-time: year "-" month "-" day, decimal, no leading zeros
// ("2012-2-5"); the time of day is dropped.
std::string FormatEntryDate(DateTime d);

}  // namespace platform
