#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/textfile.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SaveLines : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("textfile_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(SaveLines, BomAndCrLfAfterEveryLine) {
  const std::string path = (dir_ / "a.txt").string();
  rtl::saveLinesUtf8({"H;1", "V;Operação;", "E"}, path);
  EXPECT_EQ(readAll(path), "\xEF\xBB\xBFH;1\r\nV;Opera\xC3\xA7\xC3\xA3o;\r\nE\r\n");
  rtl::saveLinesUtf8({}, path);
  EXPECT_EQ(readAll(path), "\xEF\xBB\xBF");
}

TEST_F(SaveLines, ReplacesALongerFileCompletely) {
  const std::string path = (dir_ / "b.txt").string();
  std::ofstream(path) << std::string(1000, 'x');
  rtl::saveLinesUtf8({"E"}, path);
  EXPECT_EQ(readAll(path), "\xEF\xBB\xBF" "E\r\n");
}

TEST_F(SaveLines, FailuresNameTheFullPathAndTheReason) {
  const std::string missing = (dir_ / "no-such-folder" / "c.txt").string();
  try {
    rtl::saveLinesUtf8({"x"}, missing);
    FAIL() << "no error";
  } catch (const rtl::FileCreateError& e) {
    EXPECT_NE(e.message().find(missing), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("No such file or directory"), std::string::npos) << e.message();
  }
  EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

TEST_F(SaveLines, AFileHeldByAnotherWriterIsNotTouched) {
  const std::string path = (dir_ / "held.txt").string();
  std::ofstream(path) << "kept";
  const int other = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_THROW(rtl::saveLinesUtf8({"x"}, path), rtl::FileCreateError);
  ::close(other);
  EXPECT_EQ(readAll(path), "kept");
}

}  // namespace
