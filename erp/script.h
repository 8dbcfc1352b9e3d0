// The statement scripts of corvanta-erpdb's sql command: splitting a text
// into statements the engine runs one by one.
//
// A statement ends with ";" at the end of a line (the ";" is not part of
// it). A PL/SQL block (first word BEGIN or DECLARE) keeps its semicolons and
// ends with a line holding only "/", which also ends any other statement.
// Comments (-- to the end of the line, /* ... */) are dropped; quoted texts
// and quoted names are kept as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace erp {

struct ScriptStatement {
  std::string text;
  int line;  // where the statement begins, counted from 1

  bool operator==(const ScriptStatement&) const = default;
};

// A script that cannot be split: an unterminated text, name, comment or
// statement. message() says what and on which line.
class ScriptError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// The statements of `script`, in order. Throws ScriptError.
std::vector<ScriptStatement> splitScript(std::string_view script);

}  // namespace erp
