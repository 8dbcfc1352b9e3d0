#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <vector>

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

// Names in the folder besides the given ones: a failed save leaves none.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SaveLines, AFileHeldOpenByAReaderDoesNotStopTheSave) {
  const std::string path = (dir_ / "held.txt").string();
  std::ofstream(path) << "old";
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(reader, LOCK_EX), 0);
  rtl::saveLinesUtf8({"new"}, path);
  EXPECT_EQ(readAll(path), "\xEF\xBB\xBFnew\r\n");
  char held[8] = {};
  EXPECT_EQ(::read(reader, held, sizeof held), 3);  // the reader keeps the file it opened
  EXPECT_STREQ(held, "old");
  ::close(reader);
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"held.txt"});
}

TEST_F(SaveLines, ALinkAtTheNameIsReplacedAndItsTargetLeftAlone) {
  const fs::path outside = dir_ / "outside";
  fs::create_directories(outside);
  fs::create_directories(dir_ / "company");
  std::ofstream(outside / "precious.txt") << "precious";
  const fs::path path = dir_ / "company" / "07_ACC_CADPROD_20240305.txt";
  fs::create_symlink(outside / "precious.txt", path);
  rtl::saveLinesUtf8({"E"}, path.string());
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(readAll(path), "\xEF\xBB\xBF" "E\r\n");
  EXPECT_EQ(readAll(outside / "precious.txt"), "precious");
}

TEST_F(SaveLines, ANewFileHasThePermissionsOfAPlainNewFile) {
  const mode_t mask = ::umask(022);
  rtl::saveLinesUtf8({"x"}, (dir_ / "p.txt").string());
  ::umask(mask);
  EXPECT_EQ(fs::status(dir_ / "p.txt").permissions(), fs::perms(0644));
}

TEST_F(SaveLines, AWriteThatFailsHalfWayLeavesTheEarlierFileAndNothingElse) {
  const std::string path = (dir_ / "d.txt").string();
  rtl::saveLinesUtf8({"yesterday's complete file"}, path);
  const std::string before = readAll(path);
  // A child whose files may not grow beyond 4 KiB: its write stops half-way
  // as on a full disk.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      rtl::saveLinesUtf8(std::vector<std::string>(1000, std::string(100, 'v')), path);
    } catch (const rtl::FileCreateError& e) {
      ::_exit(e.message().find(path) != std::string::npos && e.message().find("File too large") != std::string::npos
                  ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail with the path and reason";
  EXPECT_EQ(readAll(path), before);
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"d.txt"});
}

// A long extract is not held in memory: its lines reach the new file as
// they come, while the earlier file stays until the commit; a writer ended
// without commit (an export that failed) leaves the earlier file alone.
TEST_F(SaveLines, LinesReachTheNewFileAsTheyComeAndOnlyTheCommitReplacesTheFile) {
  const std::string path = (dir_ / "e.txt").string();
  rtl::saveLinesUtf8({"yesterday's complete file"}, path);
  const std::string before = readAll(path);
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "ended without commit");
    {
      rtl::TextFileWriter file(path);
      for (int i = 0; i < 30000; ++i) {
        file.line() += std::string(100, 'v');
        file.endLine();
      }
      const std::vector<std::string> names = namesIn(dir_);
      ASSERT_EQ(names.size(), 2u);
      const std::string newFile = names[0] == "e.txt" ? names[1] : names[0];
      EXPECT_GE(fs::file_size(dir_ / newFile), 2u << 20) << "the lines wait in memory";
      EXPECT_EQ(readAll(path), before);
      if (commit) file.commit();
    }
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"e.txt"});
    EXPECT_EQ(readAll(path).size(), commit ? 3u + 30000u * 102u : before.size());
  }
}

// A save stopped by SIGTERM, SIGINT or SIGHUP while its new file is being
// written: the new file goes, the earlier file stays, and the process ends
// by the signal.
TEST_F(SaveLines, ASaveStoppedByATerminationSignalLeavesTheEarlierFileAndNothingElse) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string path = (dir_ / "big.txt").string();
    rtl::saveLinesUtf8({"yesterday's complete file"}, path);
    const std::string before = readAll(path);
    const pid_t child = ::fork();
    if (child == 0) {
      rtl::removeNewFileOnTermination();
      // 200 MB: long enough to be stopped while it is written.
      rtl::saveLinesUtf8(std::vector<std::string>(200000, std::string(1000, 'v')), path);
      ::_exit(0);
    }
    // The signal goes as soon as the new file appears.
    bool seen = false;
    for (int i = 0; i < 200000 && !seen; ++i) {
      for (const std::string& name : namesIn(dir_)) seen = seen || name != "big.txt";
      if (!seen) ::usleep(100);
    }
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(seen) << "the new file never appeared";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"big.txt"});
  }
}

// What a killed save left: only names of the save's own pattern, old enough
// and not being written, go.
TEST_F(SaveLines, AbandonedNewFilesAreRemovedAndNothingElse) {
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {".02_ACC_SELLOUT_20261211.txt.6f6537eaaafc.tmp", true, true},
      {".x.0123456789ab.tmp", true, true},
      {".02_ACC_SELLOUT_20261211.txt.6f6537eaaafc.tmp.bak", true, false},  // not its pattern
      {".02_ACC_SELLOUT_20261211.txt.6F6537EAAAFC.tmp", true, false},      // upper-case digits
      {".02_ACC_SELLOUT_20261211.txt.6f6537eaaaf.tmp", true, false},       // eleven digits
      {"02_ACC_SELLOUT_20261211.txt.6f6537eaaafc.tmp", true, false},       // no leading dot
      {"..0123456789ab.tmp", true, false},                                 // no name
      {".03_ACC_PDVS_20261211.txt.aaaaaaaaaaaa.tmp", false, false},        // just created
      {"02_ACC_SELLOUT_20261211.txt", true, false},
  };
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const Case& c : cases) {
    std::ofstream(dir_ / c.name) << "x";
    if (c.old) fs::last_write_time(dir_ / c.name, longAgo);
  }
  // One of the pattern, old, but still held by a save that writes it.
  const fs::path held = dir_ / ".01_ACC_CADPROD_20261211.txt.bbbbbbbbbbbb.tmp";
  std::ofstream(held) << "x";
  fs::last_write_time(held, longAgo);
  const int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  rtl::removeAbandonedNewFiles(dir_.string() + "/");
  ::close(holder);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(held)) << "a file a save still writes";
  rtl::removeAbandonedNewFiles((dir_ / "missing").string());  // a folder that is not there: nothing happens
}

}  // namespace
