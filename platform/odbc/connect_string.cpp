#include "platform/odbc/connect_string.h"

#include <odbcinst.h>

#include <cctype>

#include "platform/odbc/diagnostics.h"

namespace odbc {
namespace {

std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])) != 0) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])) != 0) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A value needs braces when it holds a separator or starts with a brace.
std::string quoted(const std::string& value) {
  if (value.find_first_of(";{}") == std::string::npos && trimmed(value) == value) return value;
  std::string out = "{";
  for (char c : value) out += c == '}' ? std::string("}}") : std::string(1, c);
  return out + "}";
}

}  // namespace

ConnectAttributes parseConnectString(const std::string& text) {
  ConnectAttributes attributes;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t equals = text.find('=', i);
    const std::size_t semicolon = text.find(';', i);
    if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
      if (trimmed(text.substr(i, semicolon - i)).empty() && semicolon != std::string::npos) {
        i = semicolon + 1;
        continue;
      }
      if (trimmed(text.substr(i)).empty()) break;
      throw DriverError("HY000", "Invalid connection string attribute: " + text.substr(i, semicolon - i));
    }
    const std::string key = upper(trimmed(text.substr(i, equals - i)));
    std::size_t v = equals + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::string value;
    if (v < text.size() && text[v] == '{') {
      for (++v;; ++v) {
        if (v >= text.size()) throw DriverError("HY000", "Invalid connection string: unclosed brace after " + key);
        if (text[v] == '}') {
          if (v + 1 < text.size() && text[v + 1] == '}') {
            value += '}';
            ++v;
            continue;
          }
          ++v;
          break;
        }
        value += text[v];
      }
      const std::size_t end = text.find(';', v);
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      const std::size_t end = text.find(';', v);
      value = trimmed(text.substr(v, end == std::string::npos ? std::string::npos : end - v));
      i = end == std::string::npos ? text.size() : end + 1;
    }
    attributes.emplace(key, value);  // the first occurrence of a key counts
  }
  return attributes;
}

void addDataSourceEntries(ConnectAttributes& attributes) {
  const auto dsn = attributes.find("DSN");
  if (dsn == attributes.end() || dsn->second.empty()) return;
  for (const char* key : {"DBQ", "UID", "PWD"}) {
    if (attributes.count(key) != 0) continue;
    char value[4096] = {};
    const int n = SQLGetPrivateProfileString(dsn->second.c_str(), key, "", value, sizeof value, "odbc.ini");
    if (n > 0) attributes[key] = value;
  }
}

std::string connectString(const ConnectAttributes& attributes) {
  std::string out;
  for (const char* key : {"DSN", "DRIVER", "DBQ", "UID", "PWD"}) {
    const auto it = attributes.find(key);
    if (it == attributes.end()) continue;
    if (std::string(key) == "DRIVER" && attributes.count("DSN") != 0) continue;
    out += std::string(key) + "=" + quoted(it->second) + ";";
  }
  return out;
}

}  // namespace odbc
