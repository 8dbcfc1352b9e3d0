// Run by CTest under several LC_ALL values (see CMakeLists.txt): the
// system locale is read once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/regional.h"

namespace {

TEST(RegionalSettings, ReadFromTheSystemLocale) {
  const char* decimal = std::getenv("EXPECT_DECIMAL");
  const char* date = std::getenv("EXPECT_DATE");
  ASSERT_NE(decimal, nullptr);
  ASSERT_NE(date, nullptr);
  rtl::loadSystemRegionalSettings();
  EXPECT_EQ(rtl::regional().decimalSeparator, decimal[0]);
  EXPECT_EQ(rtl::regional().dateSeparator, date[0]);
}

}  // namespace
