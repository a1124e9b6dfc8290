// Dates. A date-time is an OLE-automation day count held in a double: whole days since 30 Dec 1899,
// the time of day as the fraction.
#pragma once
#include <string>
#include <string_view>

namespace platform {

using DateTime = double;

// The current local date and time.
DateTime GetNow();
// Builds a date-time from its parts. Parts outside their ranges roll over as calendar arithmetic does:
// month 13 is January of the next year, day 0 the last day of the previous month, hour 24 the next day.
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The date-time that a date text names: year (3 or 4 digits, 100-9999), month and day (1 or 2 digits),
// separated by "-" or by "/" ("2012-2-5", "2012-02-05", "2012/2/5"), optionally followed by blanks and a
// time "13:45" or "13:45:10"; blanks around the whole are allowed. ok is false and the result 0 when
// the text is no date (anything else, or a day the calendar does not have, such as 2011-2-29).
DateTime TextToDateTime(std::string_view text, bool* ok = nullptr);
// The parts of a date-time's day. A value that is no date (not a number, or millions of years away)
// reads as 30 Dec 1899.
int GetYear(DateTime d);
int GetMonth(DateTime d);  // 1-12
int GetDay(DateTime d);    // 1-31
// The diary's EntryDate text of a date-time: year "-" month "-" day, decimal, no leading zeros
// ("2012-2-5"); the time of day is dropped.
std::string FormatEntryDate(DateTime d);

}  // namespace platform
