// Conformance with Oracle, by category: each row is a statement and the
// answer Oracle's SQL Language Reference documents for it. Text results are
// shown between [ ] so that the blanks of a format model count. A row's
// statements are separated by line breaks; the answer is the last one's
// rows joined by " / " (fields by "|"), or the first error.
//
// Each construct's rows live in a file of their own, which instantiates
// the Conformance test with its categories:
//   INSTANTIATE_TEST_SUITE_P(Joins, Conformance, ::testing::ValuesIn(casesOf(kJoins)), caseName);
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {

struct Row {
  const char* sql;
  const char* expected;  // the rows, or the ORA- message the statement fails with
};

struct Category {
  const char* name;
  char decimal;  // the session's decimal and group characters
  char group;
  std::vector<Row> rows;
};

struct Case {
  const Category* category;
  const Row* row;
  std::size_t index;
};

std::vector<Case> casesOf(const Category* begin, const Category* end);
template <std::size_t N>
std::vector<Case> casesOf(const Category (&categories)[N]) {
  return casesOf(categories, categories + N);
}
// "<category>_<row number>"
std::string caseName(const ::testing::TestParamInfo<Case>& info);
void PrintTo(const Case& c, std::ostream* os);

// A database with the sample tables S.C, S.DEPT and S.EMP.
class Conformance : public EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override;
  // The last statement's rows joined by " / ", or the first error.
  std::string answer(const std::string& statements);
};

}  // namespace oradb::testing
