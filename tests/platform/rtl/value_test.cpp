#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <charconv>
#include <random>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/regional.h"
#include "platform/rtl/value.h"

namespace {

class ValueText : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = rtl::regional(); }
  void TearDown() override { rtl::setRegional(saved_); }
  void useDecimal(char separator) {
    rtl::RegionalSettings s = rtl::regional();
    s.decimalSeparator = separator;
    s.dateSeparator = '/';
    s.shortDateFormat = "dd/mm/yyyy";
    rtl::setRegional(s);
  }
  rtl::RegionalSettings saved_;
};

TEST_F(ValueText, DoublesInTheGeneralForm) {
  useDecimal(',');
  const std::pair<double, const char*> cases[] = {
      {1500, "1500"},
      {1234.5, "1234,5"},
      {0, "0"},
      {-2.25, "-2,25"},
      {0.1 + 0.2, "0,3"},
      {1099, "1099"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {-1.5e20, "-1,5E20"},
      {0.00001, "0,00001"},
      {0.000001, "1E-6"},
      {1.25e-7, "1,25E-7"},
      {2.0 / 3.0, "0,666666666666667"},
      {12500, "12500"},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(rtl::valueText(rtl::Value::real64(value)), expected) << value;
  useDecimal('.');
  EXPECT_EQ(rtl::valueText(rtl::Value::real64(1234.5)), "1234.5");
}

// Decimals of at most 15 digits, the amounts of every export, are written
// from their digits: the same text as their 15 significant digits give,
// which the general form of 15 digits writes too from 0.0001 up.
TEST_F(ValueText, ShortDecimalsAsTheirFifteenDigits) {
  useDecimal(',');
  const std::pair<double, const char*> cases[] = {
      {0.00001234, "0,00001234"}, {-0.5, "-0,5"}, {100.25, "100,25"}, {99999999999999.9, "99999999999999,9"},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(rtl::valueText(rtl::Value::real64(value)), expected) << value;
  std::mt19937_64 random(42);
  const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  for (int i = 0; i < 100000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    const auto mantissa = static_cast<long long>(random() % static_cast<std::uint64_t>(powers[digits]));
    const double value = (i % 2 == 0 ? 1 : -1) * static_cast<double>(mantissa) / powers[random() % 16];
    if (std::fabs(value) < 1e-4) continue;
    char expected[64];
    std::string text(expected, std::to_chars(expected, expected + sizeof expected, value, std::chars_format::general, 15).ptr);
    for (char& c : text)
      if (c == '.') c = ',';
    ASSERT_EQ(rtl::valueText(rtl::Value::real64(value)), text) << "mantissa " << mantissa;
  }
}

TEST_F(ValueText, EveryKind) {
  useDecimal(',');
  EXPECT_EQ(rtl::valueText(rtl::Value::null()), "");
  EXPECT_EQ(rtl::valueText(rtl::Value::int8(-7)), "-7");
  EXPECT_EQ(rtl::valueText(rtl::Value::int16(1234)), "1234");
  EXPECT_EQ(rtl::valueText(rtl::Value::int32(12345678)), "12345678");
  EXPECT_EQ(rtl::valueText(rtl::Value::fixed4(123450000)), "12345");
  EXPECT_EQ(rtl::valueText(rtl::Value::fixed4(123450)), "12,345");
  EXPECT_EQ(rtl::valueText(rtl::Value::fixed4(-5)), "-0,0005");
  EXPECT_EQ(rtl::valueText(rtl::Value::fixed4(999999999999999999)), "99999999999999,9999");
  EXPECT_EQ(rtl::valueText(rtl::Value::wideDecimal("12345678901234567890")), "12345678901234567890");
  EXPECT_EQ(rtl::valueText(rtl::Value::string("a;b ")), "a;b ");
  EXPECT_EQ(rtl::valueText(rtl::Value::timestamp(rtl::makeDate(2024, 3, 5))), "05/03/2024");
  EXPECT_EQ(rtl::valueText(rtl::Value::timestamp(rtl::makeDateTime(2024, 3, 5, 7, 8, 9))), "05/03/2024 07:08:09");
}

TEST_F(ValueText, TextToNumberUsesTheRegionalSeparator) {
  useDecimal(',');
  EXPECT_EQ(rtl::valueAsDouble(rtl::Value::string("1,5")), 1.5);
  EXPECT_THROW(rtl::valueAsDouble(rtl::Value::string("1.5")), rtl::ConvertError);
  EXPECT_THROW(rtl::valueAsDouble(rtl::Value::string("abc")), rtl::ConvertError);
}

}  // namespace
