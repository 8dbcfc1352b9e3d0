#include "platform/oradb/routines.h"

#include "platform/oradb/text.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace oradb {
namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::unique_ptr<Routine>>& registry() {
  static std::map<std::string, std::unique_ptr<Routine>> routines;
  return routines;
}

void add(std::unique_ptr<Routine> routine) {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry()[routine->name] = std::move(routine);
}

}  // namespace

void registerFunction(const std::string& qualifiedName, int argumentCount, FunctionBody body, bool deterministic,
                      const std::string& returnType) {
  auto r = std::make_unique<Routine>();
  r->name = detail::upperAscii(qualifiedName);
  r->argumentCount = argumentCount;
  r->function = std::move(body);
  r->deterministic = deterministic;
  r->returnType = detail::upperAscii(returnType);
  add(std::move(r));
}

void registerProcedure(const std::string& qualifiedName, int argumentCount, ProcedureBody body) {
  auto r = std::make_unique<Routine>();
  r->name = detail::upperAscii(qualifiedName);
  r->argumentCount = argumentCount;
  r->isProcedure = true;
  r->procedure = std::move(body);
  add(std::move(r));
}

const Routine* findRoutine(const std::string& qualifiedName) {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto it = registry().find(qualifiedName);
  return it == registry().end() ? nullptr : it->second.get();
}

bool isPackage(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto it = registry().lower_bound(prefix + ".");
  return it != registry().end() && it->first.compare(0, prefix.size() + 1, prefix + ".") == 0;
}

}  // namespace oradb
