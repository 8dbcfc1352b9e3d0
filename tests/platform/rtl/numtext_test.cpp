// Numbers to text and back without the locale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/numtext.h"

namespace {

using rtl::numtext::parseDouble;

TEST(NumText, ParsesPlainDecimalNumbers) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"0", 0},       {"-12.5", -12.5}, {"+3", 3},         {".5", 0.5},    {"5.", 5},
               {"1e-7", 1e-7}, {"2E+3", 2000},   {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
               {"1e-400", 0},  {"0.000001e-400", 0}, {"123456789012345678901234567890", 1.2345678901234568e29}};
  for (const auto& c : cases) {
    double out = -1;
    EXPECT_TRUE(parseDouble(c.text, out)) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(NumText, RefusesAnythingElse) {
  for (const char* text : {"", " 1", "1 ", "1,5", "1.2.3", "e5", ".", "-", "1e", "1e+", "inf", "nan", "0x10", "1_000"}) {
    double out = 42;
    EXPECT_FALSE(parseDouble(text, out)) << '"' << text << '"';
    EXPECT_EQ(out, 42) << text;
  }
}

TEST(NumText, PrintsWithThePoint) {
  EXPECT_EQ(rtl::numtext::fixed(1234.5, 2), "1234.50");
  EXPECT_EQ(rtl::numtext::fixed(-0.125, 0), "-0");
  EXPECT_EQ(rtl::numtext::fixed(1e20, 0), "100000000000000000000");
  EXPECT_EQ(rtl::numtext::scientific(1234.5, 3), "1.234e+03");
  EXPECT_EQ(rtl::numtext::general(0.1 + 0.2, 15), "0.3");
  EXPECT_EQ(rtl::numtext::general(1e-7, 15), "1e-07");
}

}  // namespace
