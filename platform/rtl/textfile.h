// Writing an extract as a UTF-8 text file: byte-order mark, CR LF after
// every line (the last one too), the file replaced as a whole.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// An extract's text file written line by line: the byte-order mark, then
// each line followed by CR LF. The lines go to a new file in the same folder
// as they come, a megabyte at a time (created exclusively, never through a
// symbolic link, locked while it is written); commit() flushes it to disk
// and renames it over the final path, so a reader never sees a half-written
// file, and a link at the path is replaced, its target left alone. Until
// then whatever is at the path stays untouched; a writer ended without
// commit(), or one whose writing failed, removes its new file.
// FileCreateError names the full path and the system's reason. One file is
// written at a time in a process.
class TextFileWriter {
 public:
  // Creates the new file. The path is used as given: no folder is created.
  explicit TextFileWriter(std::string path);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // The line being written: append its text here, then end it.
  std::string& line() { return buffer_; }
  void endLine();
  void commit();

 private:
  void flush();

  std::string path_;
  std::string temporary_;
  std::string buffer_;
  int fd_ = -1;
  long long written_ = 0;  // bytes handed to the file so far
  int error_ = 0;          // of the first write that failed
};

// Writes `lines` to `path` as one TextFileWriter does.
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
