// The session library: the program's database connections and the session
// set-up run when the main connection opens, plus the sequence, company and
// log services. One instance, Global_Library, lives for the whole process.
#pragma once

#include <string>

#include "platform/data/data.h"

class TGlobal_Library {
 public:
  TGlobal_Library();

  // The main connection: driver "Ora", the connection's own map rules, the
  // session set-up as its after-connect handler. Closed until the entry
  // point opens it.
  data::Connection DBXConnection;
  // The secondary connection; never opened by this program.
  data::Connection SQLconectionThreads;

  void FormCreate();
  // Session set-up: role, national-language settings, session company.
  void DBXConnectionAfterConnect(data::Connection& connection);
  void SQLconectionThreadsBeforeConnect(data::Connection& connection);

  // Sets the company of the database session.
  void SetEmpresa(double codigo_empresa);
  // Appends an entry to the daily log under LogPDV beside the executable.
  void SaveLog(const std::string& msg, const std::string& Nome);
};

// The instance the entry point creates; null before that.
extern TGlobal_Library* Global_Library;

// The next value of the named database sequence, on Global_Library's main
// connection. Any failure becomes "Sequence <name> não existe!", with the
// database's own message as its cause().
double GetSequencial(const std::string& name);
