#include "platform/odbc/catalog.h"

#include <cctype>

namespace odbc {
namespace {

using oradb::Value;
using Row = std::vector<Value>;

Value text(const std::string& s) { return Value::ofText(s); }
Value number(std::int64_t n) { return Value::ofInteger(n); }

ColumnDescription varchar(const char* name) { return describeDriverColumn(name, SQL_VARCHAR, SQL_NULLABLE); }
ColumnDescription smallint(const char* name, SQLSMALLINT nullable = SQL_NULLABLE) {
  return describeDriverColumn(name, SQL_SMALLINT, nullable);
}
ColumnDescription integer(const char* name, SQLSMALLINT nullable = SQL_NULLABLE) {
  return describeDriverColumn(name, SQL_INTEGER, nullable);
}

bool equalFolded(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool matchFrom(const std::string& p, std::size_t i, const std::string& s, std::size_t j) {
  while (i < p.size()) {
    if (p[i] == '%') {
      for (std::size_t k = j; k <= s.size(); ++k) {
        if (matchFrom(p, i + 1, s, k)) return true;
      }
      return false;
    }
    if (j >= s.size()) return false;
    if (p[i] == '\\' && i + 1 < p.size()) ++i;
    else if (p[i] == '_') {
      ++i, ++j;
      continue;
    }
    if (!equalFolded(p[i], s[j])) return false;
    ++i, ++j;
  }
  return j == s.size();
}

bool matches(const Name& pattern, const std::string& name) { return !pattern || matchesPattern(*pattern, name); }

struct TableName {
  std::string schema;
  std::string table;
};

// The tables of the database that the session may query.
std::vector<TableName> readableTables(oradb::Session& session, const Name& schema, const Name& table) {
  std::vector<TableName> out;
  auto list = session.prepareNative(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND instr(name, '.') > 0 ORDER BY name");
  list->execute();
  std::vector<std::string> names;
  while (list->next()) names.push_back(list->value(0).text);
  for (const std::string& qualified : names) {
    const std::size_t dot = qualified.find('.');
    TableName t{qualified.substr(0, dot), qualified.substr(dot + 1)};
    if (!matches(schema, t.schema) || !matches(table, t.table)) continue;
    try {
      session.prepare("SELECT * FROM \"" + t.schema + "\".\"" + t.table + "\"");
    } catch (const oradb::OraError& e) {
      if (e.code() == 942 || e.code() == 1031) continue;
      throw;
    }
    out.push_back(t);
  }
  return out;
}

// The table types asked for ("'TABLE','VIEW'"): whether TABLE is among them.
bool asksForTables(const Name& types) {
  if (!types || types->empty() || *types == "%") return true;
  std::string folded;
  for (char c : *types) {
    if (c != '\'' && c != ' ') folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = folded.find(',', start);
    if (folded.substr(start, comma - start) == "TABLE") return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

std::vector<ColumnDescription> tableColumns() {
  return {varchar("TABLE_CAT"), varchar("TABLE_SCHEM"), varchar("TABLE_NAME"), varchar("TABLE_TYPE"),
          varchar("REMARKS")};
}

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) { return matchFrom(pattern, 0, name, 0); }

std::unique_ptr<Cursor> tables(oradb::Session& session, const Name& catalog, const Name& schema, const Name& table,
                               const Name& types) {
  std::vector<Row> rows;
  const auto isEmpty = [](const Name& n) { return n && n->empty(); };
  if (catalog && *catalog == SQL_ALL_CATALOGS && isEmpty(schema) && isEmpty(table)) {
    return rowsCursor(tableColumns(), {});
  }
  if (schema && *schema == SQL_ALL_SCHEMAS && isEmpty(catalog) && isEmpty(table)) {
    std::string last;
    for (const TableName& t : readableTables(session, std::nullopt, std::nullopt)) {
      if (t.schema == last) continue;
      last = t.schema;
      rows.push_back({Value::null(), text(t.schema), Value::null(), Value::null(), Value::null()});
    }
    return rowsCursor(tableColumns(), std::move(rows));
  }
  if (types && *types == SQL_ALL_TABLE_TYPES && isEmpty(catalog) && isEmpty(schema) && isEmpty(table)) {
    rows.push_back({Value::null(), Value::null(), Value::null(), text("TABLE"), Value::null()});
    return rowsCursor(tableColumns(), std::move(rows));
  }
  if ((catalog && !catalog->empty() && *catalog != "%") || !asksForTables(types)) return rowsCursor(tableColumns(), {});
  for (const TableName& t : readableTables(session, schema, table)) {
    rows.push_back({Value::null(), text(t.schema), text(t.table), text("TABLE"), Value::null()});
  }
  return rowsCursor(tableColumns(), std::move(rows));
}

std::unique_ptr<Cursor> columns(oradb::Session& session, const Name& catalog, const Name& schema, const Name& table,
                                const Name& column, SQLINTEGER odbcVersion) {
  std::vector<ColumnDescription> header = {
      varchar("TABLE_CAT"),        varchar("TABLE_SCHEM"),
      varchar("TABLE_NAME"),       varchar("COLUMN_NAME"),
      smallint("DATA_TYPE", SQL_NO_NULLS), varchar("TYPE_NAME"),
      integer("COLUMN_SIZE"),      integer("BUFFER_LENGTH"),
      smallint("DECIMAL_DIGITS"),  smallint("NUM_PREC_RADIX"),
      smallint("NULLABLE", SQL_NO_NULLS), varchar("REMARKS"),
      varchar("COLUMN_DEF"),       smallint("SQL_DATA_TYPE", SQL_NO_NULLS),
      smallint("SQL_DATETIME_SUB"), integer("CHAR_OCTET_LENGTH"),
      integer("ORDINAL_POSITION", SQL_NO_NULLS), varchar("IS_NULLABLE")};
  std::vector<Row> rows;
  if (catalog && !catalog->empty() && *catalog != "%") return rowsCursor(std::move(header), {});
  for (const TableName& t : readableTables(session, schema, table)) {
    auto info = session.prepareNative("PRAGMA table_info(\"" + t.schema + "." + t.table + "\")");
    info->execute();
    while (info->next()) {
      const std::string name = info->value(1).text;
      if (!matches(column, name)) continue;
      const ColumnDescription c = describeOracleType(name, info->value(2).text);
      const bool notNull = info->value(3).kind == Value::Kind::Integer && info->value(3).integer != 0;
      const bool isDate = c.sqlType == SQL_TYPE_TIMESTAMP;
      const bool isText = isCharacter(c.sqlType);
      rows.push_back({Value::null(), text(t.schema), text(t.table), text(name),
                      number(typeForVersion(c.sqlType, odbcVersion)), text(c.typeName),
                      number(static_cast<std::int64_t>(c.size)), number(octetLength(c)),
                      isText ? Value::null() : number(c.scale), isText ? Value::null() : number(10),
                      number(notNull ? SQL_NO_NULLS : SQL_NULLABLE), Value::null(),
                      info->value(4).isNull() ? Value::null() : text(textOf(info->value(4))),
                      number(isDate ? SQL_DATETIME : c.sqlType), isDate ? number(SQL_CODE_TIMESTAMP) : Value::null(),
                      isText ? number(octetLength(c)) : Value::null(), number(info->value(0).integer + 1),
                      text(notNull ? "NO" : "YES")});
    }
  }
  return rowsCursor(std::move(header), std::move(rows));
}

std::unique_ptr<Cursor> typeInfo(SQLSMALLINT dataType, SQLINTEGER odbcVersion) {
  std::vector<ColumnDescription> header = {
      varchar("TYPE_NAME"),          smallint("DATA_TYPE", SQL_NO_NULLS), integer("COLUMN_SIZE"),
      varchar("LITERAL_PREFIX"),     varchar("LITERAL_SUFFIX"),          varchar("CREATE_PARAMS"),
      smallint("NULLABLE", SQL_NO_NULLS), smallint("CASE_SENSITIVE", SQL_NO_NULLS),
      smallint("SEARCHABLE", SQL_NO_NULLS), smallint("UNSIGNED_ATTRIBUTE"),
      smallint("FIXED_PREC_SCALE", SQL_NO_NULLS), smallint("AUTO_UNIQUE_VALUE"),
      varchar("LOCAL_TYPE_NAME"),    smallint("MINIMUM_SCALE"),           smallint("MAXIMUM_SCALE"),
      smallint("SQL_DATA_TYPE", SQL_NO_NULLS), smallint("SQL_DATETIME_SUB"), integer("NUM_PREC_RADIX"),
      smallint("INTERVAL_PRECISION")};
  const Value null = Value::null();
  const SQLSMALLINT timestamp = typeForVersion(SQL_TYPE_TIMESTAMP, odbcVersion);
  // In order of DATA_TYPE, as ODBC asks.
  const std::vector<Row> all = {
      {text("CHAR"), number(SQL_CHAR), number(2000), text("'"), text("'"), text("max length"), number(SQL_NULLABLE),
       number(SQL_TRUE), number(SQL_SEARCHABLE), null, number(SQL_FALSE), null, text("CHAR"), null, null,
       number(SQL_CHAR), null, null, null},
      {text("NUMBER"), number(SQL_DECIMAL), number(38), null, null, text("precision,scale"), number(SQL_NULLABLE),
       number(SQL_FALSE), number(SQL_SEARCHABLE), number(SQL_FALSE), number(SQL_FALSE), number(SQL_FALSE),
       text("NUMBER"), number(-84), number(127), number(SQL_DECIMAL), null, number(10), null},
      {text("NUMBER"), number(SQL_DOUBLE), number(15), null, null, null, number(SQL_NULLABLE), number(SQL_FALSE),
       number(SQL_SEARCHABLE), number(SQL_FALSE), number(SQL_FALSE), number(SQL_FALSE), text("NUMBER"), null, null,
       number(SQL_DOUBLE), null, number(10), null},
      {text("VARCHAR2"), number(SQL_VARCHAR), number(4000), text("'"), text("'"), text("max length"),
       number(SQL_NULLABLE), number(SQL_TRUE), number(SQL_SEARCHABLE), null, number(SQL_FALSE), null,
       text("VARCHAR2"), null, null, number(SQL_VARCHAR), null, null, null},
      {text("DATE"), number(timestamp), number(19), null, null, null, number(SQL_NULLABLE), number(SQL_FALSE),
       number(SQL_SEARCHABLE), null, number(SQL_FALSE), null, text("DATE"), number(0), number(0),
       number(SQL_DATETIME), number(SQL_CODE_TIMESTAMP), null, null},
  };
  std::vector<Row> rows;
  for (const Row& r : all) {
    if (dataType == SQL_ALL_TYPES || r[1].integer == dataType ||
        (dataType == SQL_TIMESTAMP && r[1].integer == timestamp) || (dataType == SQL_TYPE_TIMESTAMP && r[1].integer == timestamp)) {
      rows.push_back(r);
    }
  }
  return rowsCursor(std::move(header), std::move(rows));
}

}  // namespace odbc
