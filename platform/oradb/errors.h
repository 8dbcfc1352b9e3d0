// Oracle-worded errors raised inside the engine.
#pragma once

#include <cstdio>
#include <string>

#include "platform/oradb/engine.h"

namespace oradb::detail {

// "ORA-00942: table or view does not exist" from 942 and the text.
inline OraError oraError(int code, const std::string& text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
  return OraError(code, prefix + text);
}

[[noreturn]] inline void fail(int code, const std::string& text) { throw oraError(code, text); }

// A construct of Oracle's dialect that this engine does not translate.
[[noreturn]] inline void unsupported(const std::string& construct) {
  fail(3001, "unimplemented feature: " + construct);
}

// An identifier in Oracle's quoted form: "VARKO"."SO_NUMERO".
inline std::string quotedName(const std::string& dotted) {
  std::string out = "\"";
  for (char c : dotted) out += c == '.' ? std::string("\".\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace oradb::detail
