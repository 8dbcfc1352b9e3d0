#include "platform/rtl/textfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/rtl/exceptions.h"

namespace rtl {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileCreateError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

// The folder part of `path` as the save sees it: everything up to the last
// "/", or "." for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::size_t kSuffixDigits = 12;
constexpr char kNewFileEnd[] = ".tmp";

// The new file being written now, for the termination handler: set before
// the file is created, cleared once it is renamed or removed.
std::atomic<const char*> fileBeingWritten{nullptr};

extern "C" void removeNewFileAndEnd(int signal) {
  if (const char* name = fileBeingWritten.load()) ::unlink(name);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);  // delivered as soon as the handler returns
}

// Whether `name` is exactly a save's new file: "." + a name + "." + 12
// lower-case hex digits + ".tmp".
bool isNewFileName(const std::string& name) {
  const std::size_t end = sizeof kNewFileEnd - 1;
  if (name.size() < 1 + 1 + 1 + kSuffixDigits + end || name[0] != '.') return false;
  if (name.compare(name.size() - end, end, kNewFileEnd) != 0) return false;
  const std::size_t suffix = name.size() - end - kSuffixDigits;
  if (name[suffix - 1] != '.') return false;
  for (std::size_t i = suffix; i < suffix + kSuffixDigits; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  return true;
}

// A new file beside `path`, created exclusively and never through a link,
// with the permissions a plain new file gets there, and locked for as long
// as it stays open. Returns its descriptor and sets `name`, which the
// termination handler removes until it is cleared; throws naming `path`
// when none can be made.
int createBeside(const std::string& path, std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[kSuffixDigits + 1];
    const unsigned long long n = random();
    for (std::size_t i = 0; i < kSuffixDigits; ++i) suffix[i] = "0123456789abcdef"[(n >> (4 * i)) & 15];
    suffix[kSuffixDigits] = '\0';
    fileBeingWritten.store(nullptr);
    name = prefix + "." + base + "." + suffix + kNewFileEnd;
    fileBeingWritten.store(name.c_str());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    fileBeingWritten.store(nullptr);
    if (errno != EEXIST) fail(path, errno);
  }
  fail(path, EEXIST);
}

bool writeAll(int fd, const std::string& content) {
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Buffered text is written once it reaches a megabyte.
constexpr std::size_t kWriteSize = 1 << 20;

TextFileWriter::TextFileWriter(std::string path) : path_(std::move(path)), buffer_("\xEF\xBB\xBF") {
  buffer_.reserve(kWriteSize + 64 * 1024);
  fd_ = createBeside(path_, temporary_);
}

TextFileWriter::~TextFileWriter() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
  fileBeingWritten.store(nullptr);
}

void TextFileWriter::endLine() {
  buffer_ += "\r\n";
  if (buffer_.size() < kWriteSize) return;
  const long long at = written_;
  flush();
  // The disk starts on this megabyte while the next one is made, so that
  // commit()'s fsync waits for the last one only. A hint: the fsync still
  // writes, and reports, whatever this leaves.
  if (error_ == 0) ::sync_file_range(fd_, at, written_ - at, SYNC_FILE_RANGE_WRITE);
}

void TextFileWriter::flush() {
  if (error_ == 0 && !writeAll(fd_, buffer_)) error_ = errno;
  written_ += static_cast<long long>(buffer_.size());
  buffer_.clear();
}

void TextFileWriter::commit() {
  flush();
  int error = error_;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  // rename replaces whatever is at the final name, a symbolic link included
  // (never its target), in one step: a reader sees the old file or the new.
  if (error == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary_.c_str());
  fileBeingWritten.store(nullptr);
  if (error != 0) fail(path_, error);
  // The rename itself survives a power cut once the folder is on disk.
  const int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

void saveLinesUtf8(const std::vector<std::string>& lines, const std::string& path) {
  TextFileWriter file(path);
  for (const std::string& line : lines) {
    file.line() += line;
    file.endLine();
  }
  file.commit();
}

void removeNewFileOnTermination() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = removeNewFileAndEnd;
    sigemptyset(&handler.sa_mask);
    ::sigaction(signal, &handler, nullptr);
  }
}

void removeAbandonedNewFiles(const std::string& folder) {
  const std::string at = folder.empty() ? std::string(".") : folder;
  DIR* dir = ::opendir(at.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  const std::time_t aMinuteAgo = std::time(nullptr) - 60;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isNewFileName(name)) continue;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // A save that is still writing holds its lock; one that has just created
    // its file may not have taken it yet, hence the minute.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime <= aMinuteAgo &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace rtl
