#include "fuzz/targets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/oradb/engine.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// A database made once per process: one table with a row of every kind,
// removed when the process ends.
class Schema {
 public:
  Schema() {
    folder_ = fs::temp_directory_path() / ("engine_fuzz_" + std::to_string(::getpid()));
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

// Runs one statement with its binds; reads what it returns.
void run(oradb::Session& session, const std::string& sql, const std::vector<oradb::Value>& values) {
  auto statement = session.prepare(sql);
  const std::vector<std::string>& names = statement->parameterNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    statement->bind(names[i], i < values.size() ? values[i] : valueFor(i));
  statement->execute();
  if (!statement->isQuery()) return;
  for (int row = 0; row < 1000 && statement->next(); ++row)
    for (int c = 0; c < statement->columnCount(); ++c) (void)statement->value(c);
}

}  // namespace

void runStatement(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  auto session = oradb::Session::openAsOwner(schema().path());
  session->begin();
  try {
    run(*session, sql, {});
  } catch (const rtl::Exception&) {
    // Refused with a clear error: what the engine should do with nonsense.
  }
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
  };
  for (const auto& [sql, values] : statements) {
    try {
      run(*session, sql, values);
    } catch (const rtl::Exception&) {
    }
  }
}

}  // namespace fuzzing
