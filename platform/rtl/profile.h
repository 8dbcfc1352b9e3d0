// Reading INI (profile) files with the semantics of the Windows
// profile-string functions: section and key names match without regard to
// case (ASCII), blanks around the value and one pair of enclosing ' or " are
// dropped, at most 2047 characters are returned, and a missing file, section
// or key reads as the default. Lines starting with ';' are comments, blank
// lines are skipped, a UTF-8 byte-order mark at the start is ignored.
#pragma once

#include <string>

namespace rtl {

// Maximum number of characters a profile read returns.
inline constexpr std::size_t kProfileValueLimit = 2047;

// Returns the value of `key` in `section` of the file at `path`, or
// `fallback` when the file, the section or the key is missing. Never throws
// for a missing or unreadable file.
std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback = "");

}  // namespace rtl
