// The tables and indexes of the stand-in ERP database, as data: the DDL of
// create and the INSERT statements of the data loaders are made from it, so
// each column is named and typed in one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace erp {

struct Column {
  std::string name;
  std::string type;  // the Oracle type as declared
};

struct Table {
  std::string name;  // schema-qualified
  std::vector<Column> columns;
  std::vector<std::string> key;  // primary key columns; empty for none
};

struct Index {
  std::string name;  // schema-qualified
  std::string table;
  std::vector<std::string> columns;
};

// Every ERP table, in the order of the schema document.
const std::vector<Table>& tables();
// The table of that qualified name; throws std::out_of_range when unknown.
const Table& table(std::string_view name);
// The indexes besides the primary keys.
const std::vector<Index>& indexes();

// CREATE TABLE and CREATE INDEX statements in the Oracle dialect.
std::string createTableSql(const Table& table);
std::string createIndexSql(const Index& index);
// INSERT INTO table (c1, ...) VALUES (:c1, ...).
std::string insertSql(const Table& table);

}  // namespace erp
