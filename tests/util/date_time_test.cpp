/*
 * Checks three things: conversion between day-number times and calendar fields, where 0 is
 * midnight on 1899-12-30 and the fraction is the time of day; the civil day count from 1970-01-01;
 * and picture formatting, which runs a date pass and then a time pass over the date pass's result.
 */
#include "util/date_time.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// One second as a fraction of a day.
constexpr double kSecond = 1.0 / 86400;

CalendarFields Fields(int32_t y, int32_t mo, int32_t d, int32_t dow, int32_t h, int32_t mi,
                      int32_t s) {
  return CalendarFields{y, mo, d, dow, h, mi, s};
}

void ExpectFields(const CalendarFields& a, const CalendarFields& b, double time) {
  EXPECT_EQ(a.year, b.year) << time;
  EXPECT_EQ(a.month, b.month) << time;
  EXPECT_EQ(a.day, b.day) << time;
  EXPECT_EQ(a.dayOfWeek, b.dayOfWeek) << time;
  EXPECT_EQ(a.hour, b.hour) << time;
  EXPECT_EQ(a.minute, b.minute) << time;
  EXPECT_EQ(a.second, b.second) << time;
}

TEST(DateTime, CalendarFieldsOfDayNumbers) {
  struct Case {
    double time;
    CalendarFields fields;
  };
  // Day 43895 after 1899-12-30 is 2020-03-05, a Thursday, which these fields number 4, with Sunday
  // as 0.
  const double kMarch5 = 43895 + (9 * 3600 + 7 * 60 + 3) * kSecond;
  // Times are rounded to the nearest second before the date is split off, so 0.4 s before day 1
  // lands on that day's midnight; day 61 is 1900-03-01, because 1900 has no 29 February here.
  const Case cases[] = {
      {0, Fields(1899, 12, 30, 6, 0, 0, 0)},
      {kMarch5, Fields(2020, 3, 5, 4, 9, 7, 3)},
      {kMarch5 + 0.6 * kSecond, Fields(2020, 3, 5, 4, 9, 7, 4)},  // nearest second
      {kMarch5 + 0.4 * kSecond, Fields(2020, 3, 5, 4, 9, 7, 3)},
      {1 - 0.4 * kSecond, Fields(1899, 12, 31, 0, 0, 0, 0)},  // rounds into the next day
      {61, Fields(1900, 3, 1, 4, 0, 0, 0)},
      {36585.5, Fields(2000, 2, 29, 2, 12, 0, 0)},
      {-1.25, Fields(1899, 12, 29, 5, 6, 0, 0)},  // the fraction is the time of that day
  };
  for (const Case& c : cases) ExpectFields(ToCalendarFields(c.time), c.fields, c.time);
}

TEST(DateTime, FieldsRoundTrip) {
  const CalendarFields all[] = {
      Fields(2020, 3, 5, 4, 9, 7, 3),
      Fields(2020, 3, 5, 4, 0, 0, 0),
      Fields(1999, 12, 31, 5, 23, 59, 59),
      Fields(1899, 12, 29, 5, 6, 0, 0),
  };
  for (const CalendarFields& f : all) {
    double time = FromCalendarFields(f);
    ExpectFields(ToCalendarFields(time), f, time);
  }
  // A midnight comes back as an exact whole day number.
  EXPECT_EQ(FromCalendarFields(Fields(2020, 3, 5, 4, 0, 0, 0)), 43895.0);
}

TEST(DateTime, CivilCalendar) {
  const struct {
    int64_t days;
    CivilDate date;
  } cases[] = {
      {0, {1970, 1, 1}},      {-1, {1969, 12, 31}},   {59, {1970, 3, 1}},
      {11016, {2000, 2, 29}}, {-25567, {1900, 1, 1}}, {2932896, {9999, 12, 31}},
      {-719528, {0, 1, 1}},   {18326, {2020, 3, 5}},
  };
  // Day 0 is 1970-01-01 on the proleptic Gregorian calendar, which has a year 0; -25567 is 70
  // years of 365 days plus 17 leap days back.
  for (const auto& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.date.year, c.date.month, c.date.day), c.days) << c.days;
    const CivilDate back = CivilFromDays(c.days);
    EXPECT_EQ(back.year, c.date.year) << c.days;
    EXPECT_EQ(back.month, c.date.month) << c.days;
    EXPECT_EQ(back.day, c.date.day) << c.days;
  }
  // Every day of four centuries, leap days included, goes there and back.
  for (int64_t day = -146097; day < 146097; ++day) {
    const CivilDate d = CivilFromDays(day);
    ASSERT_GE(d.day, 1);
    ASSERT_LE(d.day, DaysInMonth(d.year, d.month)) << day;
    ASSERT_EQ(DaysFromCivil(d.year, d.month, d.day), day);
  }
  const struct {
    int64_t year, month, days;
  } months[] = {{2019, 2, 28}, {2020, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                {2021, 1, 31}, {2021, 4, 30}, {2021, 12, 31}};
  // February has 28 days in 1900 and 29 in 2000: a century year is a leap year only when it
  // divides by 400.
  for (const auto& m : months) EXPECT_EQ(DaysInMonth(m.year, m.month), m.days) << m.year;
}

TEST(DateTime, FormatPictures) {
  const CalendarFields morning = Fields(2020, 3, 5, 4, 9, 7, 3);
  const CalendarFields evening = Fields(2005, 11, 25, 5, 21, 5, 9);
  const CalendarFields midnight = Fields(2020, 3, 5, 4, 0, 0, 0);
  const CalendarFields wednesday = Fields(2020, 3, 4, 3, 9, 7, 3);
  struct Case {
    const CalendarFields& fields;
    const char* pattern;
    const char* expected;
  };
  // One or two y give the year modulo 100, without or with padding, and more y give all its
  // digits; h is the 12-hour clock and shows 12 at midnight, while tt gives AM or PM and t only
  // its first letter.
  const Case cases[] = {
      {morning, "yyyyMMddHHmmss", "20200305090703"},
      {morning, "yyyy-MM-dd HH:mm:ss", "2020-03-05 09:07:03"},
      {midnight, "yyyy-MM-dd HH:mm:ss", "2020-03-05 00:00:00"},
      {morning, "d/M/y yy yyyyy", "5/3/20 20 2020"},
      {evening, "y", "5"},
      {morning, "H:m:s", "9:7:3"},
      {evening, "h hh HH tt t", "9 09 21 PM P"},
      {midnight, "h hh tt", "12 12 AM"},
      {wednesday, "ddd MMM gg", "Wed Mar A.D."},
      // The time pass reads the date pass's output: letters of names become time pictures.
      {morning, "dddd MMMM", "T9ur3day Marc9"},
      // Quotes protect text from the date pass only; the time pass sees it bare.
      {morning, "'yyyy' 'HH'", "yyyy 09"},
      {morning, "'d'd", "d5"},
      {morning, "外网yyyy", "外网2020"},
      // "\x81" "d" is one character whose second byte is the letter d.
      {morning,
       "\x81"
       "dd",
       "\x81"
       "d5"},
      // 0x80 and 0xFF are no lead bytes in code page 936: the letter behind them is a picture.
      {morning,
       "\x80"
       "dd",
       "\x80"
       "05"},
      {morning,
       "\xFF"
       "dd",
       "\xFF"
       "05"},
      {morning,
       "\xFE"
       "dd",
       "\xFE"
       "d5"},
      {morning, "", ""},
  };
  // In the name case the date pass writes "Thursday March", and then the time pass turns each h
  // into the hour 9 and the s into the second 3. A lead byte from 0x81 to 0xFE takes the next byte
  // with it, so that d is not read as a picture.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPictures(c.fields, c.pattern), c.expected) << c.pattern;
  }
}

}  // namespace
}  // namespace qv
