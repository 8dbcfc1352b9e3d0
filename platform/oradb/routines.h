// The process-wide registry of routines and procedures written in C++
// (engine.h's registerFunction and registerProcedure).
#pragma once

#include <string>

#include "platform/oradb/engine.h"

namespace oradb {

struct Routine {
  std::string name;  // qualified, upper case: VARKO.SO_NUMERO
  int argumentCount = 0;
  bool isProcedure = false;
  FunctionBody function;
  ProcedureBody procedure;
  bool deterministic = false;
  std::string returnType;  // Oracle type of a function's result, or empty
};

// The routine of that name, or null. Registered routines live for the whole
// process, so the pointer stays valid.
const Routine* findRoutine(const std::string& qualifiedName);

// True when some routine's name starts with `prefix` + "." (a package name).
bool isPackage(const std::string& prefix);

}  // namespace oradb
