// Saving an extract's list of lines as a UTF-8 text file: byte-order mark,
// CR LF after every line (the last one too), the file replaced as a whole.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// An extract's text built line by line, as the file holds it: the
// byte-order mark, then each line followed by CR LF.
class Utf8Lines {
 public:
  Utf8Lines() : content_("\xEF\xBB\xBF") {}
  // Appends a line's text to the end of `text()`, then ends it.
  std::string& text() { return content_; }
  void endLine() { content_ += "\r\n"; }
  const std::string& content() const { return content_; }

 private:
  std::string content_;
};

// Writes `lines` to `path`. The path is used as given: no folder is created.
// The lines go to a new file in the same folder (created exclusively, never
// through a symbolic link), which is flushed to disk and then renamed over
// `path`; a reader never sees a half-written file, and a link at `path` is
// replaced, its target left alone. On any failure the new file is removed,
// whatever was at `path` stays untouched, and FileCreateError names the full
// path and the system's reason.
void saveTextFile(const Utf8Lines& lines, const std::string& path);
void saveLinesUtf8(const std::vector<std::string>& lines, const std::string& path);

// From now on SIGTERM, SIGINT and SIGHUP first remove the new file that a
// save is writing at that moment, then end the process as the signal does
// by default. A signal the process ignores stays ignored.
void removeNewFileOnTermination();

// Removes from `folder` the new files that saves killed before they could
// finish (SIGKILL, a power cut) left behind: plain files named exactly as a
// save names its new file (".<name>.<12 hex digits>.tmp"), at least a
// minute old, that no save is writing (a save holds a lock on its new file
// while it writes). Anything else in the folder stays; a folder that cannot
// be read is left alone.
void removeAbandonedNewFiles(const std::string& folder);

}  // namespace rtl
