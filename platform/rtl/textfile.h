// Saving an extract's list of lines as a UTF-8 text file: byte-order mark,
// CR LF after every line (the last one too), the file replaced as a whole
// and held exclusively while it is written.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// Writes `lines` to `path`. The path is used as given: no folder is created.
// Throws FileCreateError naming the full path and the system's reason when
// the file cannot be created or written.
void saveLinesUtf8(const std::vector<std::string>& lines, const std::string& path);

}  // namespace rtl
