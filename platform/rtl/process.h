// Facts about the running process.
#pragma once

#include <string>

namespace rtl {

// Full path of the running executable.
std::string executablePath();
// Folder of the running executable, ending with the path delimiter.
std::string executableFolder();

}  // namespace rtl
