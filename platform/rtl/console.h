// Texts for standard error. The program's messages use a lone carriage
// return as their line break (a message box shows it as one); a terminal or
// a journal would overwrite the first line with the second, so there a line
// break is a line feed.
#pragma once

#include <string>

namespace rtl {

// The text with every line break as one line feed: CR LF and a lone CR
// become LF.
std::string forConsole(const std::string& text);

// The text on a single line: every CR, LF or CR LF becomes one blank.
std::string onOneLine(const std::string& text);

// How grave a text on standard error is; under systemd it becomes the
// journal's priority of each of its lines.
enum class Severity { Error, Warning };

// Writes `text` to standard error, its line breaks as line feeds and a line
// feed at the end. When standard error is the journal's stream (systemd's
// JOURNAL_STREAM names its device and inode), every line carries the
// journal's priority prefix ("<3>" for an error, "<4>" for a warning);
// anywhere else the text stays plain.
void writeToStandardError(Severity severity, const std::string& text);

}  // namespace rtl
