// A private unixODBC configuration for tests: the stand-in database's ODBC
// driver registered as "OraDB" in a folder of the test's, so that nothing
// system-wide is read or touched. The driver manager reads these files once
// per process: register before the first ODBC connection of the process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// Writes `folder`/odbcinst.ini with the driver and `folder`/odbc.ini with
// the data source `dsn` for the database file `database` (none when `dsn`
// is empty). Returns the environment assignments a child process needs.
inline std::string writePrivateOdbc(const std::filesystem::path& folder, const std::string& dsn = "",
                                    const std::string& database = "") {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "odbcinst.ini") << "[OraDB]\nDriver=" CORVANTA_ERPODBC "\n";
  std::ofstream ini(folder / "odbc.ini");
  if (!dsn.empty()) ini << "[" << dsn << "]\nDriver=OraDB\nDBQ=" << database << "\n";
  return "ODBCSYSINI='" + folder.string() + "' ODBCINI='" + (folder / "odbc.ini").string() + "'";
}

// Points this process's driver manager at the files writePrivateOdbc wrote.
inline void usePrivateOdbc(const std::filesystem::path& folder) {
  ::setenv("ODBCSYSINI", folder.c_str(), 1);
  ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
}

// A test program's environment that registers the driver in a folder of
// its own for the whole run and removes the folder afterwards:
//   ::testing::AddGlobalTestEnvironment(new PrivateOdbc("forms"));
class PrivateOdbc : public ::testing::Environment {
 public:
  explicit PrivateOdbc(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() / (name + "_odbc_" + std::to_string(::getpid()))) {}
  void SetUp() override {
    writePrivateOdbc(folder_);
    usePrivateOdbc(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

 private:
  std::filesystem::path folder_;
};

}  // namespace testing_support
