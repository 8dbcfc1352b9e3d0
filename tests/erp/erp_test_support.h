// What the stand-in database's tests share: a fresh folder per test and
// short ways to run a statement or read one value.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/oradb/engine.h"

namespace erp::test {

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "erp-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& name) const { return (root_ / name).string(); }

 private:
  std::filesystem::path root_;
};

// The first column of the first row; null when there is no row.
inline oradb::Value scalar(oradb::Session& session, const std::string& sql) {
  auto statement = session.prepare(sql);
  statement->execute();
  return statement->next() ? statement->value(0) : oradb::Value::null();
}

// A whole number read from the first column.
inline long long count(oradb::Session& session, const std::string& sql) {
  const oradb::Value v = scalar(session, sql);
  return v.kind == oradb::Value::Kind::Integer ? v.integer : static_cast<long long>(v.real);
}

// Runs `sql` (prepare and execute) and expects it to fail with ORA-`code`.
inline void expectOraError(oradb::Session& session, const std::string& sql, int code) {
  try {
    session.prepare(sql)->execute();
    ADD_FAILURE() << "no error for: " << sql;
  } catch (const oradb::OraError& e) {
    EXPECT_EQ(e.code(), code) << sql << "\n  " << e.what();
  }
}

}  // namespace erp::test
