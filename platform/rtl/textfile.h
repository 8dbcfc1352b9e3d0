// Saving an extract's list of lines as a UTF-8 text file: byte-order mark,
// CR LF after every line (the last one too), the file replaced as a whole.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// Writes `lines` to `path`. The path is used as given: no folder is created.
// The lines go to a new file in the same folder (created exclusively, never
// through a symbolic link), which is flushed to disk and then renamed over
// `path`; a reader never sees a half-written file, and a link at `path` is
// replaced, its target left alone. On any failure the new file is removed,
// whatever was at `path` stays untouched, and FileCreateError names the full
// path and the system's reason.
void saveLinesUtf8(const std::vector<std::string>& lines, const std::string& path);

}  // namespace rtl
