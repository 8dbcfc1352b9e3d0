// What every ODBC entry point does around its work: find the handle (or
// answer SQL_INVALID_HANDLE), take the connection's lock, clear the
// handle's diagnostics, and turn every error into a diagnostic record and
// SQL_ERROR, so that no exception leaves the driver. Plus the text
// arguments and results of the narrow (UTF-8) calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/odbc/handles.h"
#include "platform/rtl/exceptions.h"

namespace odbc {

// SQLFreeHandle: frees a handle and what belongs to it.
SQLRETURN releaseHandle(SQLSMALLINT type, SQLHANDLE handle);

template <typename Body>
SQLRETURN guarded(Handle& handle, Body&& body) {
  handle.diag.clear();
  SQLRETURN rc = SQL_ERROR;
  try {
    rc = body();
  } catch (const DriverError& e) {
    handle.diag.add(e);
  } catch (const oradb::OraError& e) {
    handle.diag.add(e);
  } catch (const rtl::Exception& e) {
    handle.diag.add(e);
  } catch (const std::bad_alloc&) {
    handle.diag.add("HY001", 0, "[oradb][ODBC]Memory allocation error");
  } catch (const std::exception& e) {
    handle.diag.add("HY000", 0, std::string("[oradb][ODBC]") + e.what());
  }
  if (rc == SQL_SUCCESS && !handle.diag.records().empty()) rc = SQL_SUCCESS_WITH_INFO;
  handle.lastReturn = rc;
  return rc;
}

template <typename Body>
SQLRETURN onEnvironment(SQLHENV h, Body&& body) {
  auto* env = static_cast<Environment*>(findHandle(h, SQL_HANDLE_ENV));
  if (env == nullptr) return SQL_INVALID_HANDLE;
  return guarded(*env, [&] { return body(*env); });
}

template <typename Body>
SQLRETURN onConnection(SQLHDBC h, Body&& body) {
  auto* c = static_cast<Connection*>(findHandle(h, SQL_HANDLE_DBC));
  if (c == nullptr) return SQL_INVALID_HANDLE;
  std::lock_guard<std::recursive_mutex> lock(c->mutex);
  return guarded(*c, [&] { return body(*c); });
}

template <typename Body>
SQLRETURN onStatement(SQLHSTMT h, Body&& body) {
  auto* s = static_cast<Statement*>(findHandle(h, SQL_HANDLE_STMT));
  if (s == nullptr) return SQL_INVALID_HANDLE;
  std::lock_guard<std::recursive_mutex> lock(s->connection.mutex);
  return guarded(*s, [&] { return body(*s); });
}

// A text argument: `length` bytes, or up to the null for SQL_NTS.
inline std::string argument(const SQLCHAR* text, SQLINTEGER length) {
  if (text == nullptr) return {};
  if (length == SQL_NTS) return reinterpret_cast<const char*>(text);
  if (length < 0) throw DriverError("HY090", "Invalid string or buffer length");
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// Copies `text` into a buffer of `capacity` bytes, null-terminated, and
// stores its full length; 01004 in `diag` when it had to be cut.
template <typename Length>
SQLRETURN putText(const std::string& text, SQLPOINTER buffer, SQLLEN capacity, Length* length, Diagnostics& diag) {
  if (capacity < 0) throw DriverError("HY090", "Invalid string or buffer length");
  if (length != nullptr) *length = static_cast<Length>(text.size());
  if (buffer == nullptr) return SQL_SUCCESS;
  if (capacity == 0) {
    if (text.empty()) return SQL_SUCCESS;
    diag.add(DriverError("01004", "String data, right truncated"));
    return SQL_SUCCESS_WITH_INFO;
  }
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters only
  }
  std::memcpy(buffer, text.data(), n);
  static_cast<char*>(buffer)[n] = '\0';
  if (n == text.size()) return SQL_SUCCESS;
  diag.add(DriverError("01004", "String data, right truncated"));
  return SQL_SUCCESS_WITH_INFO;
}

[[noreturn]] inline void unknownAttribute(long attribute) {
  throw DriverError("HY092", "Invalid attribute/option identifier: " + std::to_string(attribute));
}

// An integer attribute value passed in the pointer argument.
inline SQLULEN integerAttribute(SQLPOINTER value) { return static_cast<SQLULEN>(reinterpret_cast<std::uintptr_t>(value)); }

}  // namespace odbc
