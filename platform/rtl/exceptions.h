// The program's error types. Every failure the program raises or passes on
// is an rtl::Exception carrying a UTF-8 message; the export run catches that
// base type per company. kind() names the error's kind for the last-chance
// handler ("Exception <kind> in module ...").
#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // A failure whose message is the program's own words about another
  // failure, `cause`: the message stays as the program words it, the cause
  // is kept for the operator's log.
  Exception(const std::string& message, const std::string& cause) : std::runtime_error(message), cause_(cause) {}
  const std::string message() const { return what(); }
  // The failure behind this one, in its own words; empty when there is none.
  const std::string& cause() const { return cause_; }
  virtual const char* kind() const { return "Exception"; }

 private:
  std::string cause_;
};

// A failure reported by the database or the data-access layer.
class DatabaseError : public Exception {
 public:
  using Exception::Exception;
  const char* kind() const override { return "EDatabaseError"; }
};

// A file that cannot be created or written.
class FileCreateError : public Exception {
 public:
  using Exception::Exception;
  const char* kind() const override { return "EFCreateError"; }
};

// A value that cannot be turned into another kind or into text.
class ConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* kind() const override { return "EConvertError"; }
};

// The configuration file or one of its entries is missing.
class ConfigError : public Exception {
 public:
  using Exception::Exception;
  const char* kind() const override { return "Exception"; }
};

}  // namespace rtl
