// Helpers of the engine's tests: a fresh database file per test, statements
// run in one call, values written as text for comparison.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/oradb/engine.h"

namespace oradb::testing {

// A value as the tests compare it: "<null>", digits, the shortest decimal
// text of a real, the text itself, or a date as "YYYYMMDD" (with " HH:MI:SS"
// when it has a time of day).
std::string show(const Value& value);
// The remaining rows of an executed query, each value shown, fields joined by "|".
std::vector<std::string> rowsOf(Statement& statement);

// The lines of a query file of this folder's queries/, joined by CR LF as
// the data-access layer joins a query's lines.
std::string queryText(const std::string& file);

// Runs the statements of a script of queries/ (each ends with ";" at the end
// of a line; lines starting with "--" are comments).
void runScript(Session& session, const std::string& file);

// A test with its own database file, removed afterwards, and an owner session.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a statement without binds.
  void run(const std::string& sql);
  // Runs a query and returns its rows, each value shown, fields joined by "|".
  std::vector<std::string> rows(const std::string& sql);
  std::vector<std::string> rows(Session& session, const std::string& sql);
  // The first value of the first row of a query.
  std::string scalar(const std::string& sql);
  // The Oracle error message a statement fails with, or "" when it runs.
  std::string error(const std::string& sql);
  std::string error(Session& session, const std::string& sql);

  std::string directory_;
  std::string path_;
  std::unique_ptr<Session> owner_;
};

}  // namespace oradb::testing
