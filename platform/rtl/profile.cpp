#include "platform/rtl/profile.h"

#include <fstream>
#include <sstream>

namespace rtl {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Case-insensitive comparison of ASCII letters, as the profile functions do.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

// Drops one pair of enclosing quotation marks (both ' or both ").
std::string unquote(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// Cuts a UTF-8 text to at most `limit` characters.
std::string limitCharacters(const std::string& s, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == limit) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

}  // namespace

std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fallback;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

  const std::string wantedSection = trimBlanks(section);
  const std::string wantedKey = trimBlanks(key);
  bool inSection = false;
  bool sectionSeen = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trimBlanks(line);
    if (t.empty() || t.front() == ';') continue;  // blank line or comment
    if (t.front() == '[') {
      // Only the first section of a name counts.
      if (inSection) break;
      const std::size_t close = t.find(']');
      const std::string name = trimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      inSection = !sectionSeen && sameName(name, wantedSection);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (!sameName(trimBlanks(t.substr(0, eq)), wantedKey)) continue;
    return limitCharacters(unquote(trimBlanks(t.substr(eq + 1))), kProfileValueLimit);
  }
  return fallback;
}

}  // namespace rtl
