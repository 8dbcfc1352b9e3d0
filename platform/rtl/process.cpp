#include "platform/rtl/process.h"

#include <filesystem>

namespace rtl {

std::string executablePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string executableFolder() {
  return std::filesystem::path(executablePath()).parent_path().string() + "/";
}

}  // namespace rtl
