#include "erp/schema.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "erp/credentials.h"
#include "erp/routines.h"
#include "erp/tables.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/exceptions.h"

namespace erp {
namespace {

constexpr char kHistorySequence[] = "varko_ven.sq_historico_lumetra";
constexpr char kHistoryTable[] = "varko_ven.historico_lumetra";

// The statements that turn a new, empty database into the ERP's, in order.
std::vector<std::string> schemaStatements() {
  std::vector<std::string> sql;
  for (const Table& t : tables()) sql.push_back(createTableSql(t));
  for (const Index& i : indexes()) sql.push_back(createIndexSql(i));
  sql.push_back(std::string("CREATE SEQUENCE ") + kHistorySequence + " START WITH 1 INCREMENT BY 1");

  const std::string role = kRole;
  sql.push_back(std::string("CREATE USER ") + kServiceUser + " IDENTIFIED BY " + kServicePassword);
  sql.push_back("CREATE ROLE " + role + " IDENTIFIED BY " + kRolePassword);
  for (const Table& t : tables()) sql.push_back("GRANT SELECT ON " + t.name + " TO " + role);
  sql.push_back(std::string("GRANT INSERT ON ") + kHistoryTable + " TO " + role);
  sql.push_back(std::string("GRANT SELECT ON ") + kHistorySequence + " TO " + role);
  for (const std::string& routine : routineNames())
    sql.push_back("GRANT EXECUTE ON " + routine + " TO " + role);
  sql.push_back("GRANT " + role + " TO " + kServiceUser);

  sql.push_back(
      "INSERT INTO varko.config_varko (id_config, nome_empresa_licenciada)"
      " VALUES (1, 'Atlântida Distribuidora de Tintas e Revestimentos Ltda')");
  return sql;
}

void defineSchema(const std::string& path) {
  std::unique_ptr<oradb::Session> session = oradb::Session::openAsOwner(path);
  for (const std::string& statement : schemaStatements()) session->execute(statement);
}

}  // namespace

void createDatabase(const std::string& path) {
  registerRoutines();
  if (std::filesystem::exists(path))
    throw rtl::Exception("the file " + path + " already exists; it is left as it is");
  oradb::Session::createDatabase(path);
  try {
    defineSchema(path);
  } catch (...) {
    removeDatabase(path);
    throw;
  }
}

void removeDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::error_code ignored;  // a companion that is not there is fine
    std::filesystem::remove(path + suffix, ignored);
  }
}

std::string companyFolder(const std::string& dbPath, int company) {
  const std::string nn = (company < 10 ? "0" : "") + std::to_string(company);
  const std::filesystem::path beside = std::filesystem::absolute(dbPath).lexically_normal().parent_path();
  return (beside / "out" / nn).string() + "/";
}

}  // namespace erp
