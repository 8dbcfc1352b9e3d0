// The program's start-up sequence and its two run modes.
#pragma once

#include <string>

namespace app {

// Steps 1 and 2 of the start-up: the configuration file beside the
// executable and its server name. Throws rtl::ConfigError with the
// program's messages when the file or the entry is missing.
std::string readServerName(const std::string& executableFolder);

// The optional key ODBC of the configuration file's [Banco Dados]: a whole
// ODBC connection string for the server (empty when absent).
std::string readOdbcConnectionString(const std::string& executableFolder);

// The optional key Recuperar Dias of the configuration file's
// [Agendamento]: how many days before yesterday the unattended run catches
// up on. Absent or empty: 0. Throws rtl::ConfigError naming the key when
// the value is not a whole number from 0 to 366.
int readRecuperarDias(const std::string& executableFolder);

// The connection's Database for a server name: a relative path that names a
// stand-in database file in the configuration file's folder becomes that
// file's path, whatever the current directory; anything else (an absolute
// path, a connect identifier) stays as it is.
std::string databaseName(const std::string& executableFolder, const std::string& serverName);

// Exit codes of a run that went through: every company's files written,
// or at least one company failed (its history row says why). The
// last-chance handler's code is 1.
constexpr int kExitSucesso = 0;
constexpr int kExitEmpresaComFalha = 2;

// The whole start-up sequence, with the configuration file in
// `executableFolder`, and the run mode chosen by the number of command-line
// arguments. Returns the exit code of a normal end; errors escape to the
// caller's last-chance handler. The unattended run writes one error line
// per failed company to standard error.
int run(int argumentCount, const std::string& executableFolder);

// The text of the last-chance error box: "Exception <kind> in module
// <module> at <address>." and the message, with a full stop added when it
// does not end with one.
std::string lastChanceText(const std::string& kind, const std::string& module, const void* address,
                           const std::string& message);

}  // namespace app
