/*
 * Checks the platform date functions against day counts in which 1899-12-30 at midnight is 0, each
 * day adds 1 and the time of day is the fraction. MakeDateTime builds counts from calendar parts
 * and normalises parts that are out of range. GetYear, GetMonth, GetDay and FormatEntryDate read
 * those counts back, TextToDateTime parses entry text and GetNow reads the local clock. The
 * round-trip test ties the builder and the readers together over four centuries.
 */
#include "platform/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using platform::DateTime;

// Traced example: 2012-02-05 06:00 is day 40944 plus 6/24, which is 0.25, giving 40944.25; the
// last two rows reach far past and far before day 0.
TEST(Dates, MakeDateTimeGivesOleDayCounts) {
  struct Case {
    int y, m, d, hh, mm, ss;
    double expected;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},        {1899, 12, 31, 0, 0, 0, 1},
      {1900, 1, 1, 0, 0, 0, 2},          {2009, 1, 24, 0, 0, 0, 39837},
      {2012, 2, 5, 0, 0, 0, 40944},      {2012, 2, 5, 12, 0, 0, 40944.5},
      {2012, 2, 5, 6, 0, 0, 40944.25},   {1899, 12, 29, 6, 0, 0, -1.25},   // before day 0: fraction subtracts
      {2000, 2, 29, 0, 0, 0, 36585},     {2012, 13, 1, 0, 0, 0, 41275},    // month 13 = Jan of next year
      {2012, 3, 0, 0, 0, 0, 40968},      {2012, 2, 5, 24, 0, 0, 40945},    // day 0 = 29 Feb; 24:00 = next day
      {9999, 12, 31, 0, 0, 0, 2958465},  {100, 1, 1, 0, 0, 0, -657434},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.hh);
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the halves and quarters,
    // which doubles hold exactly, must come out exact.
    EXPECT_DOUBLE_EQ(platform::MakeDateTime(c.y, c.m, c.d, c.hh, c.mm, c.ss), c.expected);
  }
}

// The readers ignore the fraction: -0.5 still names day 0, 1899-12-30, and -1.25 names day -1, so
// the whole day is taken toward zero rather than rounded down.
TEST(Dates, PartsAndEntryDate) {
  struct Case {
    DateTime d;
    int year, month, day;
    const char* entryDate;
  } cases[] = {
      {platform::MakeDateTime(2012, 2, 5), 2012, 2, 5, "2012-2-5"},
      {platform::MakeDateTime(2009, 1, 24), 2009, 1, 24, "2009-1-24"},
      {platform::MakeDateTime(2012, 12, 31), 2012, 12, 31, "2012-12-31"},
      {platform::MakeDateTime(2012, 12, 31, 23, 59, 59), 2012, 12, 31, "2012-12-31"},  // time dropped
      {platform::MakeDateTime(2000, 2, 29, 13, 0, 0), 2000, 2, 29, "2000-2-29"},
      {0, 1899, 12, 30, "1899-12-30"},
      {-1.25, 1899, 12, 29, "1899-12-29"},
      {-0.5, 1899, 12, 30, "1899-12-30"},
      {2958465.99, 9999, 12, 31, "9999-12-31"},
      {NAN, 1899, 12, 30, "1899-12-30"},  // no date at all reads as day 0, never undefined behaviour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entryDate);
    EXPECT_EQ(platform::GetYear(c.d), c.year);
    EXPECT_EQ(platform::GetMonth(c.d), c.month);
    EXPECT_EQ(platform::GetDay(c.d), c.day);
    EXPECT_EQ(platform::FormatEntryDate(c.d), c.entryDate);
  }
}

TEST(Dates, EveryDayOfFourCenturiesRoundTrips) {
  // Days 1900-01-01 .. 2299-12-31: consecutive counts, each naming the day it was made from.
  double expected = platform::MakeDateTime(1900, 1, 1);
  for (int y = 1900; y < 2300; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) {
        DateTime t = platform::MakeDateTime(y, m, d);
        // Day 31 of a shorter month rolls into the next month, so 2001-2-29 gives 1 March, whose
        // month 3 differs from 2, and the loop moves on to the next month without counting that
        // day.
        if (platform::GetMonth(t) != m) break;  // past the month's end
        // ASSERT stops at the first gap or repeat, so one broken day does not flood the output
        // with every later day.
        ASSERT_EQ(t, expected) << y << "-" << m << "-" << d;
        ASSERT_EQ(platform::GetYear(t), y);
        ASSERT_EQ(platform::GetDay(t), d);
        expected += 1;
      }
}

TEST(Dates, TextToDateTime) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"2012-2-5", true, 40944},
      {"2012-02-05", true, 40944},
      {"2012/2/5", true, 40944},
      {" 2012-2-5 ", true, 40944},
      {"2009-1-24", true, 39837},
      {"2012-2-5 12:00", true, 40944.5},
      {"2012-2-5 06:00:00", true, 40944.25},
      {"2000-2-29", true, 36585},
      {"", false, 0},
      {"abc", false, 0},
      {"2012", false, 0},
      {"2012-2", false, 0},
      {"2012-2-", false, 0},
      {"2012-2/5", false, 0},     // mixed separators
      {"2012-13-1", false, 0},
      {"2012-0-1", false, 0},
      {"2011-2-29", false, 0},    // no leap day in 2011
      {"2012-4-31", false, 0},
      {"2012-2-5x", false, 0},
      {"2012-2-5 25:00", false, 0},
      {"2012-2-5 12", false, 0},
      {"12-2-5", false, 0},       // two-digit years are ambiguous
      {"99-1-1", false, 0},
      {"20120-1-1", false, 0},
      {"2012-123-1", false, 0},
      {"2012年2月5日", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ok starts as the opposite of the expected flag, so the check below passes only if
    // TextToDateTime writes ok on every path, success and failure alike; each failure must also
    // return 0.
    bool ok = !c.ok;
    EXPECT_DOUBLE_EQ(platform::TextToDateTime(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  EXPECT_DOUBLE_EQ(platform::TextToDateTime("2012-12-31"), 41274);  // ok may be left out
}

TEST(Dates, GetNowIsTodayInLocalTime) {
  std::time_t before = std::time(nullptr);
  DateTime now = platform::GetNow();
  std::time_t after = std::time(nullptr);
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  // The count is bracketed by the local wall-clock times read just before and just after, so it
  // must be local time, not UTC, built the same way MakeDateTime builds it.
  EXPECT_GE(now, platform::MakeDateTime(a.tm_year + 1900, a.tm_mon + 1, a.tm_mday, a.tm_hour, a.tm_min, a.tm_sec));
  EXPECT_LE(now, platform::MakeDateTime(b.tm_year + 1900, b.tm_mon + 1, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec));
}
