#include "platform/rtl/textfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace rtl {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileCreateError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

}  // namespace

void saveLinesUtf8(const std::vector<std::string>& lines, const std::string& path) {
  std::string content = "\xEF\xBB\xBF";
  std::size_t size = content.size();
  for (const std::string& line : lines) size += line.size() + 2;
  content.reserve(size);
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }

  // Open without truncating, take the exclusive lock, and only then empty the
  // file: a file held by another writer is left untouched.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fail(path, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    fail(path, error);
  }
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      fail(path, error);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fail(path, errno);
}

}  // namespace rtl
