// Dates as OLE-automation day counts. Day 0 is 30 Dec 1899. For days before it the count is negative
// and the time of day still counts forward from midnight as the absolute fraction: -1.25 is 29 Dec 1899
// 06:00. Calendar arithmetic is the proleptic Gregorian calendar on whole days.
#include "platform/dates.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace platform {
namespace {

// Days between 1 Jan 1970 and 30 Dec 1899.
constexpr std::int64_t kOleEpochFromUnix = -25569;
// The day counts that dates.h works with: 1 Jan 100 to 31 Dec 9999, with margin.
constexpr double kDayLimit = 4.0e6;

// Days since 1 Jan 1970 of a proleptic Gregorian date (month 1-12).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  std::int64_t year;
  int month;
  int day;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The civil date of a date-time's day part; garbage in (NaN, far out of range) gives day 0.
Civil DateOf(DateTime d) {
  if (!std::isfinite(d) || std::fabs(d) > kDayLimit) d = 0;
  return CivilFromDays(static_cast<std::int64_t>(std::trunc(d)) + kOleEpochFromUnix);
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return 29;
  return kDays[month - 1];
}

// Reads 1 to maxDigits decimal digits at text[pos]; false when there is none.
bool ReadDigits(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& value) {
  size_t start = pos;
  value = 0;
  while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  return pos - start >= minDigits && !(pos < text.size() && text[pos] >= '0' && text[pos] <= '9');
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
  // Months and days outside their ranges roll over into the neighbouring years and months (month 13 is
  // January of the next year, day 0 the last day of the previous month), as calendar arithmetic does.
  std::int64_t y = year + FloorDiv(static_cast<std::int64_t>(month) - 1, 12);
  int m = static_cast<int>(month - 1 - FloorDiv(static_cast<std::int64_t>(month) - 1, 12) * 12) + 1;
  std::int64_t days = DaysFromCivil(y, m, 1) + (static_cast<std::int64_t>(day) - 1) - kOleEpochFromUnix;
  std::int64_t seconds = static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second;
  days += FloorDiv(seconds, 86400);
  seconds -= FloorDiv(seconds, 86400) * 86400;
  double fraction = static_cast<double>(seconds) / 86400.0;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

DateTime GetNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return MakeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec);
}

DateTime TextToDateTime(std::string_view text, bool* ok) {
  // Accepted: [blanks] year sep month sep day [blanks+ hour:minute[:second]] [blanks], where year has 3
  // or 4 digits (100-9999), sep is "-" or "/" (the same both times), month and day 1 or 2 digits, and
  // the time 1 or 2 digits each. Anything else, or a date that does not exist, is no date: 0.
  if (ok) *ok = false;
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, pos, 3, 4, year)) return 0;
  if (pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) return 0;
  char sep = text[pos++];
  if (!ReadDigits(text, pos, 1, 2, month)) return 0;
  if (pos >= text.size() || text[pos] != sep) return 0;
  ++pos;
  if (!ReadDigits(text, pos, 1, 2, day)) return 0;
  size_t afterDate = pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos < text.size() && pos > afterDate) {
    if (!ReadDigits(text, pos, 1, 2, hour)) return 0;
    if (pos >= text.size() || text[pos] != ':') return 0;
    ++pos;
    if (!ReadDigits(text, pos, 1, 2, minute)) return 0;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!ReadDigits(text, pos, 1, 2, second)) return 0;
    }
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  }
  if (pos != text.size()) return 0;
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
  if (hour > 23 || minute > 59 || second > 59) return 0;
  if (ok) *ok = true;
  return MakeDateTime(year, month, day, hour, minute, second);
}

int GetYear(DateTime d) { return static_cast<int>(DateOf(d).year); }
int GetMonth(DateTime d) { return DateOf(d).month; }
int GetDay(DateTime d) { return DateOf(d).day; }

std::string FormatEntryDate(DateTime d) {
  Civil c = DateOf(d);
  return std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
}

}  // namespace platform
