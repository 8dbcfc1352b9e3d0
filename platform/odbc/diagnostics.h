// The diagnostic records an ODBC handle keeps about its last call, and the
// error type the driver raises inside itself. A record carries an SQLSTATE,
// the native error (the engine's ORA- code, 0 for the driver's own errors)
// and a message prefixed as ODBC drivers prefix theirs: "[oradb][ODBC]" for
// the driver's own errors, "[oradb][ODBC][Ora]" before the engine's text.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace oradb {
class OraError;
}
namespace rtl {
class Exception;
}

namespace odbc {

struct DiagRecord {
  std::string sqlstate;
  int nativeError = 0;
  std::string message;
};

// An error of the driver itself: "HY010", "Function sequence error".
class DriverError : public std::runtime_error {
 public:
  DriverError(std::string sqlstate, const std::string& message)
      : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

// The SQLSTATE that stands for an engine error code (28000 for ORA-01017,
// 42S02 for ORA-00942, ...; HY000 for codes without a closer class).
const char* sqlstateOfOraCode(int code);

class Diagnostics {
 public:
  void clear() { records_.clear(); }
  void add(std::string sqlstate, int nativeError, const std::string& message);
  void add(const DriverError& error);
  void add(const oradb::OraError& error);
  // Another failure the engine reports without an ORA- code.
  void add(const rtl::Exception& error);
  const std::vector<DiagRecord>& records() const { return records_; }

 private:
  std::vector<DiagRecord> records_;
};

}  // namespace odbc
