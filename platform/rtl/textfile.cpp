#include "platform/rtl/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/rtl/exceptions.h"

namespace rtl {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileCreateError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string content = "\xEF\xBB\xBF";
  std::size_t size = content.size();
  for (const std::string& line : lines) size += line.size() + 2;
  content.reserve(size);
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

// The folder part of `path` as the save sees it: everything up to the last
// "/", or "." for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside `path`, created exclusively and never through a link,
// with the permissions a plain new file gets there. Returns its descriptor
// and sets `name`; throws naming `path` when none can be made.
int createBeside(const std::string& path, std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    const unsigned long long n = random();
    for (int i = 0; i < 12; ++i) suffix[i] = "0123456789abcdef"[(n >> (4 * i)) & 15];
    suffix[12] = '\0';
    name = prefix + "." + base + "." + suffix + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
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

void saveLinesUtf8(const std::vector<std::string>& lines, const std::string& path) {
  const std::string content = joined(lines);
  std::string temporary;
  const int fd = createBeside(path, temporary);
  const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) error = errno;
  else if (written) error = 0;
  // rename replaces whatever is at the final name, a symbolic link included
  // (never its target), in one step: a reader sees the old file or the new.
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail(path, error);
  }
  // The rename itself survives a power cut once the folder is on disk.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace rtl
