// ODBC entry points of handles, environments, connections, transactions,
// diagnostics and driver information.

#include <algorithm>

#include "platform/odbc/api_support.h"
#include "platform/odbc/info.h"

using namespace odbc;

namespace {

SQLRETURN allocate(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
  if (type == SQL_HANDLE_ENV) {
    if (output == nullptr) return SQL_ERROR;
    auto* env = new (std::nothrow) Environment();
    if (env == nullptr) return SQL_ERROR;
    registerHandle(env);
    *output = env;
    return SQL_SUCCESS;
  }
  if (type == SQL_HANDLE_DBC) {
    return onEnvironment(input, [&](Environment& env) -> SQLRETURN {
      if (output == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
      auto c = std::make_unique<Connection>(env);
      {
        std::lock_guard<std::mutex> lock(env.mutex);
        env.connections.push_back(c.get());
      }
      registerHandle(c.get());
      *output = c.release();
      return SQL_SUCCESS;
    });
  }
  if (type == SQL_HANDLE_STMT) {
    return onConnection(input, [&](Connection& c) -> SQLRETURN {
      if (output == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
      c.session();  // 08003 when not connected
      auto s = std::make_unique<Statement>(c);
      c.statements.push_back(s.get());
      registerHandle(s.get());
      *output = s.release();
      return SQL_SUCCESS;
    });
  }
  if (type == SQL_HANDLE_DESC) {
    return onConnection(input, [](Connection&) -> SQLRETURN {
      throw DriverError("HYC00", "Optional feature not implemented: descriptors");
    });
  }
  return SQL_ERROR;
}

template <typename T>
void erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

SQLRETURN odbc::releaseHandle(SQLSMALLINT type, SQLHANDLE handle) {
  switch (type) {
    case SQL_HANDLE_ENV: {
      auto* env = static_cast<Environment*>(findHandle(handle, SQL_HANDLE_ENV));
      if (env == nullptr) return SQL_INVALID_HANDLE;
      {
        std::lock_guard<std::mutex> lock(env->mutex);
        const SQLRETURN rc = guarded(*env, [&]() -> SQLRETURN {
          if (!env->connections.empty()) throw DriverError("HY010", "Function sequence error: connections remain");
          return SQL_SUCCESS;
        });
        if (rc != SQL_SUCCESS) return rc;
        unregisterHandle(env);
      }
      delete env;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
      auto* c = static_cast<Connection*>(findHandle(handle, SQL_HANDLE_DBC));
      if (c == nullptr) return SQL_INVALID_HANDLE;
      {
        std::lock_guard<std::recursive_mutex> lock(c->mutex);
        const SQLRETURN rc = guarded(*c, [&]() -> SQLRETURN {
          if (c->connected()) throw DriverError("HY010", "Function sequence error: still connected");
          return SQL_SUCCESS;
        });
        if (rc != SQL_SUCCESS) return rc;
        unregisterHandle(c);
      }
      {
        std::lock_guard<std::mutex> lock(c->environment.mutex);
        erase(c->environment.connections, c);
      }
      delete c;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
      auto* s = static_cast<Statement*>(findHandle(handle, SQL_HANDLE_STMT));
      if (s == nullptr) return SQL_INVALID_HANDLE;
      std::lock_guard<std::recursive_mutex> lock(s->connection.mutex);
      unregisterHandle(s);
      erase(s->connection.statements, s);
      delete s;
      return SQL_SUCCESS;
    }
    default: return SQL_INVALID_HANDLE;
  }
}

namespace {

Handle* anyHandle(SQLSMALLINT type, SQLHANDLE handle) { return findHandle(handle, type); }

// The class and subclass origin of an SQLSTATE.
const char* classOrigin(const std::string& state) {
  return state.rfind("HY", 0) == 0 || state.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075";
}
const char* subclassOrigin(const std::string& state) {
  return state[2] == 'S' || state.rfind("HY", 0) == 0 || state.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075";
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle) {
  return allocate(HandleType, InputHandle, OutputHandle);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle) { return releaseHandle(HandleType, Handle); }

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER StringLength) {
  return onEnvironment(EnvironmentHandle, [&](Environment& env) -> SQLRETURN {
    const SQLULEN v = integerAttribute(Value);
    switch (Attribute) {
      case SQL_ATTR_ODBC_VERSION:
        if (v != SQL_OV_ODBC2 && v != SQL_OV_ODBC3 && v != SQL_OV_ODBC3_80) throw DriverError("HY024", "Invalid attribute value");
        env.odbcVersion = static_cast<SQLINTEGER>(v);
        return SQL_SUCCESS;
      case SQL_ATTR_OUTPUT_NTS:
        if (v != SQL_TRUE) throw DriverError("HYC00", "Optional feature not implemented: strings are null-terminated");
        return SQL_SUCCESS;
      default: unknownAttribute(Attribute);
    }
  });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
  return onEnvironment(EnvironmentHandle, [&](Environment& env) -> SQLRETURN {
    SQLINTEGER v = 0;
    switch (Attribute) {
      case SQL_ATTR_ODBC_VERSION: v = env.odbcVersion; break;
      case SQL_ATTR_OUTPUT_NTS: v = SQL_TRUE; break;
      default: unknownAttribute(Attribute);
    }
    if (Value != nullptr) *static_cast<SQLINTEGER*>(Value) = v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName, SQLSMALLINT NameLength1,
                             SQLCHAR* UserName, SQLSMALLINT NameLength2, SQLCHAR* Authentication,
                             SQLSMALLINT NameLength3) {
  return onConnection(ConnectionHandle, [&](Connection& c) -> SQLRETURN {
    ConnectAttributes attributes;
    attributes["DSN"] = argument(ServerName, NameLength1);
    const std::string user = argument(UserName, NameLength2);
    const std::string password = argument(Authentication, NameLength3);
    if (!user.empty()) attributes["UID"] = user;
    if (!password.empty()) attributes["PWD"] = password;
    c.connect(std::move(attributes));
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC hdbc, SQLHWND hwnd, SQLCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn,
                                   SQLCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut,
                                   SQLUSMALLINT fDriverCompletion) {
  return onConnection(hdbc, [&](Connection& c) -> SQLRETURN {
    const std::string completed = c.connect(parseConnectString(argument(szConnStrIn, cbConnStrIn)));
    return putText(completed, szConnStrOut, cbConnStrOutMax, pcbConnStrOut, c.diag);
  });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle) {
  return onConnection(ConnectionHandle, [&](Connection& c) -> SQLRETURN {
    c.disconnect();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                    SQLINTEGER StringLength) {
  return onConnection(ConnectionHandle, [&](Connection& c) -> SQLRETURN {
    const SQLULEN v = integerAttribute(Value);
    const auto onlyValue = [&](SQLULEN supported, const char* what) -> SQLRETURN {
      if (v == supported) return SQL_SUCCESS;
      c.diag.add(DriverError("01S02", std::string("Option value changed: ") + what));
      return SQL_SUCCESS_WITH_INFO;
    };
    switch (Attribute) {
      case SQL_ATTR_AUTOCOMMIT:
        if (v != SQL_AUTOCOMMIT_ON && v != SQL_AUTOCOMMIT_OFF) throw DriverError("HY024", "Invalid attribute value");
        c.setAutocommit(v == SQL_AUTOCOMMIT_ON);
        return SQL_SUCCESS;
      case SQL_ATTR_LOGIN_TIMEOUT: return onlyValue(0, "logon does not time out");
      case SQL_ATTR_CONNECTION_TIMEOUT: return onlyValue(0, "requests wait as the database's busy timeout says");
      case SQL_ATTR_PACKET_SIZE: return onlyValue(0, "the database is a local file");
      case SQL_ATTR_ACCESS_MODE: return onlyValue(SQL_MODE_READ_WRITE, "privileges decide what a session may change");
      case SQL_ATTR_TXN_ISOLATION:
        if (v != SQL_TXN_READ_COMMITTED) throw DriverError("HYC00", "Optional feature not implemented: isolation level");
        return SQL_SUCCESS;
      case SQL_ATTR_QUIET_MODE: return SQL_SUCCESS;  // the driver shows no dialogs
      case SQL_ATTR_METADATA_ID:
      case SQL_ATTR_ASYNC_ENABLE:
        if (v != 0) throw DriverError("HYC00", "Optional feature not implemented: attribute " + std::to_string(Attribute));
        return SQL_SUCCESS;
      default: unknownAttribute(Attribute);
    }
  });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                    SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
  return onConnection(ConnectionHandle, [&](Connection& c) -> SQLRETURN {
    SQLUINTEGER v = 0;
    switch (Attribute) {
      case SQL_ATTR_AUTOCOMMIT: v = c.autocommit() ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF; break;
      case SQL_ATTR_CONNECTION_DEAD: v = c.connected() ? SQL_CD_FALSE : SQL_CD_TRUE; break;
      case SQL_ATTR_ACCESS_MODE: v = SQL_MODE_READ_WRITE; break;
      case SQL_ATTR_TXN_ISOLATION: v = SQL_TXN_READ_COMMITTED; break;
      case SQL_ATTR_AUTO_IPD:
      case SQL_ATTR_LOGIN_TIMEOUT:
      case SQL_ATTR_CONNECTION_TIMEOUT:
      case SQL_ATTR_PACKET_SIZE:
      case SQL_ATTR_METADATA_ID:
      case SQL_ATTR_ASYNC_ENABLE: v = 0; break;
      case SQL_ATTR_CURRENT_CATALOG: return putText("", Value, BufferLength, StringLength, c.diag);
      default: unknownAttribute(Attribute);
    }
    if (Value != nullptr) *static_cast<SQLUINTEGER*>(Value) = v;
    if (StringLength != nullptr) *StringLength = sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType) {
  if (CompletionType != SQL_COMMIT && CompletionType != SQL_ROLLBACK) {
    const auto invalid = [](odbc::Handle&) -> SQLRETURN { throw DriverError("HY012", "Invalid transaction operation code"); };
    if (HandleType == SQL_HANDLE_DBC) return onConnection(Handle, invalid);
    return onEnvironment(Handle, invalid);
  }
  const bool commit = CompletionType == SQL_COMMIT;
  if (HandleType == SQL_HANDLE_DBC) {
    return onConnection(Handle, [&](Connection& c) -> SQLRETURN {
      c.endTransaction(commit);
      return SQL_SUCCESS;
    });
  }
  if (HandleType != SQL_HANDLE_ENV) return SQL_INVALID_HANDLE;
  return onEnvironment(Handle, [&](Environment& env) -> SQLRETURN {
    std::lock_guard<std::mutex> lock(env.mutex);
    for (Connection* c : env.connections) {
      std::lock_guard<std::recursive_mutex> connectionLock(c->mutex);
      if (c->connected()) c->endTransaction(commit);
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValue,
                             SQLSMALLINT BufferLength, SQLSMALLINT* StringLength) {
  return onConnection(ConnectionHandle, [&](Connection& c) -> SQLRETURN {
    const odbc::InfoValue v = infoValue(InfoType, c);
    if (const auto* text = std::get_if<std::string>(&v)) return putText(*text, InfoValue, BufferLength, StringLength, c.diag);
    if (const auto* small = std::get_if<SQLUSMALLINT>(&v)) {
      if (InfoValue != nullptr) *static_cast<SQLUSMALLINT*>(InfoValue) = *small;
      if (StringLength != nullptr) *StringLength = sizeof(SQLUSMALLINT);
    } else {
      if (InfoValue != nullptr) *static_cast<SQLUINTEGER*>(InfoValue) = std::get<SQLUINTEGER>(v);
      if (StringLength != nullptr) *StringLength = sizeof(SQLUINTEGER);
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId, SQLUSMALLINT* Supported) {
  return onConnection(ConnectionHandle, [&](Connection&) -> SQLRETURN {
    if (Supported == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
    const auto& functions = supportedFunctions();
    if (FunctionId == SQL_API_ODBC3_ALL_FUNCTIONS) {
      std::fill(Supported, Supported + SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
      for (SQLUSMALLINT f : functions) Supported[f >> 4] |= static_cast<SQLUSMALLINT>(1 << (f & 0xF));
    } else if (FunctionId == SQL_API_ALL_FUNCTIONS) {
      std::fill(Supported, Supported + 100, 0);
      for (SQLUSMALLINT f : functions) {
        if (f < 100) Supported[f] = SQL_TRUE;
      }
    } else {
      *Supported = std::find(functions.begin(), functions.end(), FunctionId) != functions.end() ? SQL_TRUE : SQL_FALSE;
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC hdbc, SQLCHAR* szSqlStrIn, SQLINTEGER cbSqlStrIn, SQLCHAR* szSqlStr,
                               SQLINTEGER cbSqlStrMax, SQLINTEGER* pcbSqlStr) {
  return onConnection(hdbc, [&](Connection& c) -> SQLRETURN {
    return putText(numberMarkers(argument(szSqlStrIn, cbSqlStrIn)), szSqlStr, cbSqlStrMax, pcbSqlStr, c.diag);
  });
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLCHAR* Sqlstate,
                                SQLINTEGER* NativeError, SQLCHAR* MessageText, SQLSMALLINT BufferLength,
                                SQLSMALLINT* TextLength) {
  odbc::Handle* h = anyHandle(HandleType, Handle);
  if (h == nullptr) return SQL_INVALID_HANDLE;
  if (RecNumber < 1 || BufferLength < 0) return SQL_ERROR;
  const auto& records = h->diag.records();
  if (static_cast<std::size_t>(RecNumber) > records.size()) return SQL_NO_DATA;
  const DiagRecord& r = records[static_cast<std::size_t>(RecNumber) - 1];
  if (Sqlstate != nullptr) std::memcpy(Sqlstate, r.sqlstate.c_str(), 6);
  if (NativeError != nullptr) *NativeError = r.nativeError;
  Diagnostics ignored;
  return putText(r.message, MessageText, BufferLength, TextLength, ignored);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                  SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                  SQLSMALLINT* StringLength) {
  odbc::Handle* h = anyHandle(HandleType, Handle);
  if (h == nullptr) return SQL_INVALID_HANDLE;
  Diagnostics ignored;
  const auto& records = h->diag.records();
  const auto integer = [&](SQLINTEGER v) {
    if (DiagInfo != nullptr) *static_cast<SQLINTEGER*>(DiagInfo) = v;
    return SQL_SUCCESS;
  };
  switch (DiagIdentifier) {
    case SQL_DIAG_NUMBER: return integer(static_cast<SQLINTEGER>(records.size()));
    case SQL_DIAG_RETURNCODE:
      if (DiagInfo != nullptr) *static_cast<SQLRETURN*>(DiagInfo) = h->lastReturn;
      return SQL_SUCCESS;
    case SQL_DIAG_ROW_COUNT:
    case SQL_DIAG_CURSOR_ROW_COUNT:
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      if (DiagInfo != nullptr) {
        *static_cast<SQLLEN*>(DiagInfo) = DiagIdentifier == SQL_DIAG_ROW_COUNT ? static_cast<Statement*>(h)->rowCount() : -1;
      }
      return SQL_SUCCESS;
    case SQL_DIAG_DYNAMIC_FUNCTION:
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      return putText("", DiagInfo, BufferLength, StringLength, ignored);
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      return integer(SQL_DIAG_UNKNOWN_STATEMENT);
    default: break;
  }
  if (RecNumber < 1) return SQL_ERROR;
  if (static_cast<std::size_t>(RecNumber) > records.size()) return SQL_NO_DATA;
  const DiagRecord& r = records[static_cast<std::size_t>(RecNumber) - 1];
  switch (DiagIdentifier) {
    case SQL_DIAG_SQLSTATE: return putText(r.sqlstate, DiagInfo, BufferLength, StringLength, ignored);
    case SQL_DIAG_NATIVE: return integer(r.nativeError);
    case SQL_DIAG_MESSAGE_TEXT: return putText(r.message, DiagInfo, BufferLength, StringLength, ignored);
    case SQL_DIAG_CLASS_ORIGIN: return putText(classOrigin(r.sqlstate), DiagInfo, BufferLength, StringLength, ignored);
    case SQL_DIAG_SUBCLASS_ORIGIN: return putText(subclassOrigin(r.sqlstate), DiagInfo, BufferLength, StringLength, ignored);
    case SQL_DIAG_CONNECTION_NAME: return putText("", DiagInfo, BufferLength, StringLength, ignored);
    case SQL_DIAG_SERVER_NAME: {
      std::string server;
      if (HandleType == SQL_HANDLE_DBC) server = static_cast<Connection*>(h)->dataSource();
      if (HandleType == SQL_HANDLE_STMT) server = static_cast<Statement*>(h)->connection.dataSource();
      return putText(server, DiagInfo, BufferLength, StringLength, ignored);
    }
    case SQL_DIAG_COLUMN_NUMBER:
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      return integer(SQL_COLUMN_NUMBER_UNKNOWN);
    case SQL_DIAG_ROW_NUMBER:
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      if (DiagInfo != nullptr) *static_cast<SQLLEN*>(DiagInfo) = SQL_ROW_NUMBER_UNKNOWN;
      return SQL_SUCCESS;
    default: return SQL_ERROR;
  }
}

}  // extern "C"
