#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/regional.h"

namespace {

TEST(DateTime, DayCountAndJulianDays) {
  EXPECT_EQ(rtl::makeDate(1899, 12, 30).days, 0);
  EXPECT_EQ(rtl::makeDate(2024, 3, 5).days, 45356);
  EXPECT_EQ(rtl::toJulianDay(rtl::makeDate(2024, 3, 5)), 2460375.0);
  const rtl::DateTime noon = rtl::makeDateTime(2024, 3, 5, 12, 0, 0);
  EXPECT_EQ(rtl::toJulianDay(noon), 2460375.5);
  EXPECT_EQ(rtl::fromJulianDay(2460375.5), noon);
  const rtl::CivilDate d = rtl::civilDate(rtl::fromJulianDay(2460375.75));
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 5);
  EXPECT_EQ(rtl::timeOfDay(rtl::fromJulianDay(2460375.75)).hour, 18);
}

TEST(DateTime, YesterdayAndTheNullDate) {
  EXPECT_EQ(rtl::yesterday().days, rtl::today().days - 1);
  EXPECT_TRUE(rtl::isWholeDay(rtl::yesterday()));
  EXPECT_LT(rtl::kNullDate, rtl::makeDate(1, 1, 1));
  EXPECT_EQ(rtl::fromJulianDay(rtl::toJulianDay(rtl::kNullDate)), rtl::kNullDate);
}

TEST(DateTime, ShortDateFormatFollowsTheRegionalSeparator) {
  const rtl::RegionalSettings saved = rtl::regional();
  rtl::setShortDateFormat("dd/mm/yyyy");
  rtl::RegionalSettings s = rtl::regional();
  for (const auto& [separator, expected] : {std::pair{'/', "05/03/2024"}, std::pair{'.', "05.03.2024"}}) {
    s.dateSeparator = separator;
    rtl::setRegional(s);
    EXPECT_EQ(rtl::formatDateTime(rtl::regional().shortDateFormat, rtl::makeDate(2024, 3, 5)), expected);
    rtl::DateTime parsed;
    ASSERT_TRUE(rtl::parseShortDate(expected, parsed));
    EXPECT_EQ(parsed, rtl::makeDate(2024, 3, 5));
  }
  rtl::DateTime ignored;
  EXPECT_FALSE(rtl::parseShortDate("31.02.2024", ignored));
  EXPECT_FALSE(rtl::parseShortDate("05/03/2024", ignored));  // separator is "." here
  rtl::setRegional(saved);
}

}  // namespace
