// corvanta-erpdb: the stand-in ERP database's administration tool.
//
//   corvanta-erpdb create DB
//   corvanta-erpdb sql DB [FILE]
//   corvanta-erpdb demo DB
//   corvanta-erpdb synth DB --companies N --products N --customers N
//                           --items-per-day N --days N [--seed N]
//
// Messages go to standard error. Exit status: 0 success, 1 failure, 2 usage.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "erp/row_text.h"
#include "erp/routines.h"
#include "erp/schema.h"
#include "erp/script.h"
#include "platform/data/ora_driver.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/regional.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr char kUsageText[] =
    "usage: corvanta-erpdb create DB\n"
    "       corvanta-erpdb sql DB [FILE]\n"
    "       corvanta-erpdb demo DB\n"
    "       corvanta-erpdb synth DB --companies N --products N --customers N --items-per-day N --days N"
    " [--seed N]\n"
    "  create  a new, empty stand-in ERP database (an existing file is refused)\n"
    "  sql     runs the statements of FILE (or standard input) as the schema owner\n"
    "  demo    a new database with the demo data set\n"
    "  synth   a new database with a synthetic data set of that shape (items per day: all companies)\n";

// A command line that does not fit the usage.
struct UsageError {
  std::string message;
};

void say(const std::string& message) { std::cerr << "corvanta-erpdb: " << message << '\n'; }

int create(const std::string& db) {
  erp::createDatabase(db);
  say("created " + db);
  return kOk;
}

// create, then `load`; the new file is removed when loading fails.
template <typename Load>
void createAndLoad(const std::string& db, Load load) {
  erp::createDatabase(db);
  try {
    load();
  } catch (...) {
    erp::removeDatabase(db);
    throw;
  }
}

int demo(const std::string& db) {
  createAndLoad(db, [&] { erp::loadDemo(db); });
  const std::filesystem::path out = std::filesystem::path(erp::companyFolder(db, 1)).parent_path().parent_path();
  say("created " + db + " with the demo data; extract folders under " + out.string() + "/");
  return kOk;
}

std::uint64_t parseCount(const std::string& option, const std::string& text) {
  std::size_t used = 0;
  std::uint64_t value = 0;
  try {
    value = std::stoull(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || text.front() == '-' || value > 2000000000)
    throw UsageError{option + " needs a whole number, not \"" + text + "\""};
  return value;
}

erp::SynthShape parseShape(const std::vector<std::string>& options) {
  std::map<std::string, std::uint64_t> values;
  for (std::size_t i = 0; i < options.size(); i += 2) {
    const std::string& option = options[i];
    static const char* const known[] = {"--companies", "--products", "--customers", "--items-per-day", "--days",
                                        "--seed"};
    if (std::find(std::begin(known), std::end(known), option) == std::end(known))
      throw UsageError{"unknown option " + option};
    if (i + 1 == options.size()) throw UsageError{option + " needs a value"};
    if (!values.emplace(option, parseCount(option, options[i + 1])).second)
      throw UsageError{option + " given twice"};
  }
  const auto required = [&](const std::string& option) {
    auto found = values.find(option);
    if (found == values.end()) throw UsageError{"synth needs " + option};
    return static_cast<int>(found->second);
  };
  erp::SynthShape shape;
  shape.companies = required("--companies");
  shape.products = required("--products");
  shape.customers = required("--customers");
  shape.itemsPerDay = required("--items-per-day");
  shape.days = required("--days");
  if (values.count("--seed")) shape.seed = values["--seed"];
  return shape;
}

int synth(const std::string& db, const erp::SynthShape& shape) {
  const auto start = std::chrono::steady_clock::now();
  createAndLoad(db, [&] { erp::loadSynthetic(db, shape); });
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  say("created " + db + " with " + std::to_string(static_cast<std::int64_t>(shape.itemsPerDay) * shape.days) +
      " invoice items in " + rtl::numtext::fixed(elapsed.count(), 1) + " s");
  return kOk;
}

// The script's text: the file, or standard input when no file is named.
std::string readScript(const std::string& file) {
  if (file.empty()) return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::ifstream in(file, std::ios::binary);
  if (!in) throw rtl::Exception("cannot read " + file + ": " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A query's rows, one line each, as the export writes them.
void printRows(data::DriverCursor& query) {
  while (query.next()) std::cout << erp::rowText(query) << '\n';
}

int sql(const std::string& db, const std::string& file) {
  if (!std::filesystem::is_regular_file(db)) {
    say("no database file " + db + " (create one with: corvanta-erpdb create " + db + ")");
    return kFailure;
  }
  const std::string source = file.empty() ? "standard input" : file;
  std::vector<erp::ScriptStatement> statements;
  try {
    statements = erp::splitScript(readScript(file));
  } catch (const erp::ScriptError& e) {
    say(source + ", " + e.message() + "; nothing was run");
    return kFailure;
  }
  erp::registerRoutines();
  rtl::loadSystemRegionalSettings();
  std::unique_ptr<oradb::Session> owner = oradb::Session::openAsOwner(db);
  std::unique_ptr<data::DriverSession> session = data::attachOraSession(*owner);
  for (const erp::ScriptStatement& statement : statements) {
    try {
      std::unique_ptr<data::DriverCursor> prepared = session->prepare(statement.text);
      prepared->execute();
      if (prepared->isQuery()) printRows(*prepared);
    } catch (const std::exception& e) {
      std::cout.flush();
      say(source + ", line " + std::to_string(statement.line) + ": " + e.what());
      return kFailure;
    }
  }
  return kOk;
}

int run(const std::vector<std::string>& args) {
  if (args.size() < 2) throw UsageError{"a command and a database file are needed"};
  const std::string& command = args[0];
  const std::string& db = args[1];
  if (command == "create" && args.size() == 2) return create(db);
  if (command == "demo" && args.size() == 2) return demo(db);
  if (command == "sql" && args.size() <= 3) return sql(db, args.size() == 3 ? args[2] : "");
  if (command == "synth") return synth(db, parseShape({args.begin() + 2, args.end()}));
  if (command == "create" || command == "demo" || command == "sql")
    throw UsageError{"too many arguments for " + command};
  throw UsageError{"unknown command " + command};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run({argv + 1, argv + argc});
  } catch (const UsageError& e) {
    say(e.message);
    std::cerr << kUsageText;
    return kUsage;
  } catch (const std::exception& e) {
    say(e.what());
    return kFailure;
  }
}
