#include "platform/rtl/console.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <iostream>

namespace rtl {
namespace {

std::string replaceLineBreaks(const std::string& text, char with) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += with;
    } else {
      out += text[i] == '\n' ? with : text[i];
    }
  }
  return out;
}

// systemd connects a service's standard error to the journal and says so in
// JOURNAL_STREAM ("<device>:<inode>"); a redirection made later (a shell's
// 2>file) gives another file, and then the variable no longer applies.
bool standardErrorIsTheJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  const std::string_view text(stream);
  const std::size_t colon = text.find(':');
  unsigned long long device = 0, inode = 0;
  if (colon == std::string_view::npos ||
      std::from_chars(text.data(), text.data() + colon, device).ec != std::errc() ||
      std::from_chars(text.data() + colon + 1, text.data() + text.size(), inode).ec != std::errc())
    return false;
  struct stat info {};
  return ::fstat(2, &info) == 0 && static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

}  // namespace

std::string forConsole(const std::string& text) { return replaceLineBreaks(text, '\n'); }

std::string onOneLine(const std::string& text) { return replaceLineBreaks(text, ' '); }

void writeToStandardError(Severity severity, const std::string& text) {
  static const bool journal = standardErrorIsTheJournal();
  const std::string lines = forConsole(text);
  if (!journal) {
    std::cerr << lines << std::endl;
    return;
  }
  const char* prefix = severity == Severity::Error ? "<3>" : "<4>";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = lines.find('\n', from)) != std::string::npos; from = at + 1)
    out.append(prefix).append(lines, from, at + 1 - from);
  out.append(prefix).append(lines, from, std::string::npos).append("\n");
  std::cerr << out << std::flush;
}

}  // namespace rtl
