// TRUNC and ROUND take a short way for decimals of at most 15 digits and 15
// places; it must give the double the decimal digits give, for every value
// and number of places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/oradb/numbers.h"

namespace oradb::numbers {
namespace {

std::uint64_t bitsOf(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

TEST(ShortDecimals, TruncAndRoundGiveWhatTheirDigitsGive) {
  std::mt19937_64 random(20261213);
  const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  for (int i = 0; i < 200000; ++i) {
    // A mantissa of 1 to 15 digits (with runs of 5s and 9s, which round
    // up) over 10^0 to 10^15.
    const int digits = 1 + static_cast<int>(random() % 15);
    std::int64_t mantissa = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(powers[digits]));
    if (i % 7 == 0) mantissa = mantissa / 10 * 10 + 5;
    if (i % 11 == 0) mantissa = static_cast<std::int64_t>(powers[digits]) - 1;
    if (random() % 2 == 0) mantissa = -mantissa;
    const double value = static_cast<double>(mantissa) / powers[random() % 16];
    for (long long places = -2; places <= 16; ++places) {
      const double truncated = compose(truncateDigits(decompose(value), places));
      const double rounded = compose(roundDigits(decompose(value), places));
      ASSERT_EQ(bitsOf(truncate(value, places)), bitsOf(truncated))
          << "trunc(" << value << ", " << places << ") gave " << truncate(value, places) << ", the digits "
          << truncated;
      ASSERT_EQ(bitsOf(round(value, places)), bitsOf(rounded))
          << "round(" << value << ", " << places << ") gave " << round(value, places) << ", the digits " << rounded;
    }
  }
}

// Their results go out without being kept to 15 digits again: they must
// already be what keeping gives.
TEST(ShortDecimals, SumsProductsAndRoundingsAreAlreadyKept) {
  std::mt19937_64 random(1213);
  const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  auto shortDecimal = [&] {
    const auto mantissa = static_cast<std::int64_t>(random() % 100000000) - 50000000;
    return static_cast<double>(mantissa) / powers[random() % 8];
  };
  for (int i = 0; i < 200000; ++i) {
    const double a = shortDecimal();
    const double b = shortDecimal();
    double r = 0.0;
    if (shortProduct(a, b, r)) ASSERT_EQ(bitsOf(snap(r)), bitsOf(r)) << a << " * " << b;
    if (shortSum(a, b, r)) ASSERT_EQ(bitsOf(snap(r)), bitsOf(r)) << a << " + " << b;
    if (shortened(a, i % 5, i % 2 == 0, r)) ASSERT_EQ(bitsOf(snap(r)), bitsOf(r)) << a << " to " << i % 5;
  }
}

TEST(ShortDecimals, TruncAndRoundAsOracleDocumentsThem) {
  EXPECT_EQ(truncate(15.79, 1), 15.7);
  EXPECT_EQ(round(15.193, 1), 15.2);
  EXPECT_EQ(round(-2.5, 0), -3.0);
  EXPECT_EQ(round(2.5, 0), 3.0);
  EXPECT_EQ(truncate(-0.4, 0), 0.0);
  EXPECT_FALSE(std::signbit(truncate(-0.4, 0)));  // no negative zero
  EXPECT_EQ(round(0.999999999999999, 14), 1.0);
}

}  // namespace
}  // namespace oradb::numbers
