#include "fuzz/targets.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/oradb/engine.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// A database made once per process: one table with a row of every kind
// and one with constraints referring to it, removed when the process ends.
class Schema {
 public:
  Schema() {
    folder_ = fs::temp_directory_path() / ("engine_fuzz_" + std::to_string(::getpid()));
    // A folder of this process id is what a killed process left behind: no
    // living process has the id.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "fuzz.db").string();
    oradb::Session::createDatabase(path_);
    auto owner = oradb::Session::openAsOwner(path_);
    for (const char* sql : {
             "create table s.t (id number(4) primary key, name varchar2(20), code char(3), day date,"
             " amount number(15,4), big number(20))",
             "insert into s.t values (1, 'Ana', 'A', date '2024-03-05', 10.5, 12345678901234567)",
             "insert into s.t values (2, 'Çéu', 'BB', to_date('2024-03-06 13:30:00', 'YYYY-MM-DD HH24:MI:SS'),"
             " -0.29, null)",
             "insert into s.t values (3, null, null, null, null, 0)",
             "create sequence s.q",
             "create table s.k (id number(4) constraint k_t references s.t on delete cascade,"
             " n number check (n > 0), u varchar2(5), v number, constraint k_uv unique (u, v))",
             "insert into s.k values (1, 1, 'a', null)",
             "insert into s.k values (2, 2, null, 2)",
             "create table s.ts (id number(4), at timestamp(3), span interval day(3) to second(2),"
             " age interval year to month)",
             "insert into s.ts values (1, timestamp '2024-01-31 23:59:59.9995', interval '-1 2:03:04.5' day to second,"
             " interval '1-11' year to month)",
             "insert into s.ts values (2, null, null, null)",
         })
      owner->execute(sql);
  }
  ~Schema() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  fs::path folder_;
  std::string path_;
};

const Schema& schema() {
  static Schema s;
  return s;
}

oradb::Value valueFor(std::size_t i) {
  switch (i % 4) {
    case 0: return oradb::Value::ofInteger(static_cast<std::int64_t>(i) + 1);
    case 1: return oradb::Value::ofText("2,5");
    case 2: return oradb::Value::ofDate(2460375.5);
    default: return oradb::Value::null();
  }
}

// Binds each bind variable and executes.
void execute(oradb::Statement& statement, const std::vector<oradb::Value>& values) {
  const std::vector<std::string>& names = statement.parameterNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    statement.bind(names[i], i < values.size() ? values[i] : valueFor(i));
  statement.execute();
}

// Runs one statement with its binds; reads what it returns.
void run(oradb::Session& session, const std::string& sql, const std::vector<oradb::Value>& values) {
  auto statement = session.prepare(sql);
  execute(*statement, values);
  if (!statement->isQuery()) return;
  for (int row = 0; row < 1000 && statement->next(); ++row)
    for (int c = 0; c < statement->columnCount(); ++c) (void)statement->value(c);
}

// A refusal is what the engine should do with nonsense; an internal error
// (ORA-00600, ORA-12722) is a fault of the engine.
void refused(const rtl::Exception& e) {
  const auto* error = dynamic_cast<const oradb::OraError*>(&e);
  if (error != nullptr && (error->code() == 600 || error->code() == 12722)) {
    throw std::logic_error(std::string("internal error: ") + e.what());
  }
}

// A native statement's rows, each value shown with its kind, sorted; or
// the error it fails with.
std::string outcome(oradb::Session& session, const std::string& sqliteSql) {
  std::vector<std::string> rows;
  try {
    auto statement = session.prepareNative(sqliteSql);
    execute(*statement, {});
    for (int row = 0; row < 1000 && statement->next(); ++row) {
      std::string line;
      for (int c = 0; c < statement->columnCount(); ++c) {
        const oradb::Value v = statement->value(c);
        line += std::to_string(static_cast<int>(v.kind)) + ":" + std::to_string(v.integer) + ":" +
                std::to_string(v.real) + ":" + v.text + "|";
      }
      rows.push_back(line);
    }
  } catch (const rtl::Exception& e) {
    refused(e);
    return std::string("error: ") + e.what();
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A query with correlated sub-queries whose values are kept (the
// sub-query cache) runs its translation once as it is and once with every
// sub-query run for each row: the rows (sorted) or errors must be the same.
void compareCachedAndUncached(oradb::Session& session, const std::string& sql) {
  // The cache's functions are found by name in the translation: a statement
  // naming them itself (in a literal, say) is left out.
  std::string lower = sql;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("ora_sq_") != std::string::npos) return;
  std::string cached;
  try {
    cached = session.translate(sql);
  } catch (const rtl::Exception& e) {
    refused(e);
    return;
  }
  if (cached.find("ora_sq_seen(") == std::string::npos) return;
  // The lookup is never made (0 AND ...) and the value not kept (iif(0,
  // site, value) is the value).
  const std::string uncached =
      replaced(replaced(cached, "ora_sq_seen(", "0 AND ora_sq_seen("), "ora_sq_keep(", "iif(0, ");
  const std::string withCache = outcome(session, cached);
  const std::string withoutCache = outcome(session, uncached);
  if (withCache != withoutCache) {
    throw std::logic_error("kept sub-query values differ for " + sql + "\nwith the cache:\n" + withCache +
                           "without it:\n" + withoutCache);
  }
}

}  // namespace

void runStatement(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  auto session = oradb::Session::openAsOwner(schema().path());
  session->begin();
  try {
    run(*session, sql, {});
  } catch (const rtl::Exception& e) {
    refused(e);
  }
  compareCachedAndUncached(*session, sql);
  try {
    session->rollback();
  } catch (const rtl::Exception&) {
  }
}

void runFormats(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string mask(input.substr(0, split));
  const std::string text(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
  auto session = oradb::Session::openAsOwner(schema().path());
  const std::pair<const char*, std::vector<oradb::Value>> statements[] = {
      {"select to_char(to_number(:v), :m) from dual", {oradb::Value::ofText(text), oradb::Value::ofText(mask)}},
      {"select to_char(:n, :m) from dual", {oradb::Value::ofReal(-1234.5678), oradb::Value::ofText(mask)}},
      {"select to_char(date '2024-03-05' + :v, :m) from dual", {oradb::Value::ofText(text), oradb::Value::ofText(mask)}},
      {"select to_number(:v, :m) from dual", {oradb::Value::ofText(text), oradb::Value::ofText(mask)}},
      {"select to_char(to_date(:v, :m), 'SYYYY-MM-DD HH24:MI:SS') from dual",
       {oradb::Value::ofText(text), oradb::Value::ofText(mask)}},
      {"select to_char(to_timestamp(:v, :m), 'YYYY-MM-DD HH24:MI:SS.FF9') from dual",
       {oradb::Value::ofText(text), oradb::Value::ofText(mask)}},
      {"select to_char(timestamp '2024-03-05 13:07:09.123456789' + numtodsinterval(length(:v), 'second'), :m) "
       "from dual",
       {oradb::Value::ofText(text), oradb::Value::ofText(mask)}},
  };
  for (const auto& [sql, values] : statements) {
    try {
      run(*session, sql, values);
    } catch (const rtl::Exception& e) {
      refused(e);
    }
  }
}

}  // namespace fuzzing
