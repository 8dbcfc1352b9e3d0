// The program as a scheduler starts it: a copy of the executable in a
// folder of its own, with or without its configuration file, no display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <map>
#include <vector>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "erp/schema.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/regional.h"
#include "tests/support/private_odbc.h"

namespace {

namespace fs = std::filesystem;

// exitCode is -1 when the program did not exit normally, for example when it was ended by a
// signal.
struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

// The file is read as raw bytes, so "\r\n" endings and the encoding stay as written for exact
// comparison.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every extract file under `folder`, by its path relative to it.
std::map<std::string, std::string> filesUnder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = read(entry.path());
  return files;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder joins the process id and the test name, so concurrent test processes and tests
    // never share files; a leftover from an earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           ("app_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    // The program runs from this copy, so it looks for its configuration file in dir_/bin, as the
    // expected messages show.
    fs::copy_file(PROGRAM_PATH, dir_ / "bin" / "integracao-lumetra");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A demo database at `path`, its path returned.
  static std::string demoDatabase(const fs::path& path) {
    erp::createDatabase(path.string());
    erp::loadDemo(path.string());
    return path.string();
  }

  // The configuration file beside the copied executable is replaced on every call.
  void writeIni(const std::string& content) { std::ofstream(dir_ / "bin" / "corvanta_db.ini") << content; }

  // Starts the program as a scheduler does: no display, the given locale,
  // from `from` (the test's folder when empty); ended after a minute at most.
  Outcome run(const std::string& arguments = "", const std::string& locale = "pt_BR.UTF-8",
              const std::string& from = "", const std::string& environment = "") {
    const std::string folder = dir_.string();
    // Display variables are removed so no window can open, and LANG and LC_ALL both set the
    // locale. `environment` adds assignments in front of timeout, and timeout ends a hung run with
    // its exit code 124. Both output streams go to files in dir_.
    const std::string command = "cd '" + (from.empty() ? folder : from) +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LANG=" + locale +
                                " LC_ALL=" + locale + " " + environment + " timeout 60 '" + folder + "/bin/integracao-lumetra' " +
                                arguments + " >'" + folder + "/out.txt' 2>'" + folder + "/err.txt'";
    const int status = std::system(command.c_str());
    // WEXITSTATUS is only meaningful when WIFEXITED holds, so any other ending gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir_ / "out.txt"), read(dir_ / "err.txt")};
  }

  fs::path dir_;
};

TEST_F(Program, WithoutItsConfigurationFileEndsWithTheMessage) {
  const Outcome o = run();
  EXPECT_EQ(o.exitCode, 1);
  // On standard error the message's line break is a line feed.
  EXPECT_NE(o.err.find("Atenção Arquivo de Configuração não localizado!\nCaminho: " + (dir_ / "bin").string() +
                       "/corvanta_db.ini."),
            std::string::npos)
      << o.err;
  // No carriage return may appear anywhere in standard error.
  EXPECT_EQ(o.err.find('\r'), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Exception "), std::string::npos) << o.err;
}

TEST_F(Program, WithoutTheServerNameEndsWithTheMessage) {
  // Three inputs must all count as a missing key: a Server Name of blanks only, the key under a
  // section the program does not read, and an empty file.
  for (const char* ini : {"[Banco Dados]\nServer Name=   \n", "[Banco de Dados]\nServer Name=x\n", ""}) {
    writeIni(ini);
    const Outcome o = run();
    EXPECT_EQ(o.exitCode, 1) << ini;
    EXPECT_NE(o.err.find("Atenção! Não loalizado o parâmetro [Banco de Dados] Server Name no Arquivo de "
                         "Configuração corvanta_db.ini!"),
              std::string::npos)
        << o.err;
  }
}

TEST_F(Program, AnUnknownServerEndsWithTheDatabasesMessage) {
  // A name the database layer cannot resolve ends the run with the database's own message.
  writeIni("[Banco Dados]\nServer Name=\"ERPPROD\"\n");
  const Outcome o = run();
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("ORA-12154: TNS:could not resolve the connect identifier specified"), std::string::npos)
      << o.err;
}

TEST_F(Program, ADamagedDatabaseFileIsNamedAsSuch) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  // A truncated file, a zero-length file and a text file must each be reported as a failed
  // verification that names the path, never as the unknown-name error ORA-12154.
  fs::resize_file(db, fs::file_size(db) / 3);  // cut short, as by a full disk or a broken copy
  std::ofstream(dir_ / "empty.db");
  std::ofstream(dir_ / "text.db") << "[Banco Dados]\nnot a database at all, just text long enough to be read as one\n";
  for (const char* file : {"erp.db", "empty.db", "text.db"}) {
    writeIni("[Banco Dados]\nServer Name=" + (dir_ / file).string() + "\n");
    const Outcome o = run();
    EXPECT_EQ(o.exitCode, 1) << file;
    EXPECT_NE(o.err.find("ORA-01122: database file 1 failed verification check\nORA-01110: data file 1: '" +
                         (dir_ / file).string() + "'"),
              std::string::npos)
        << file << ": " << o.err;
    EXPECT_EQ(o.err.find("ORA-12154"), std::string::npos) << file << ": " << o.err;
  }
}

TEST_F(Program, ARelativeServerNameIsFoundBesideTheConfigurationFileFromAnyFolder) {
  // The database sits beside the configuration file and is named relative to it; running from "/"
  // shows the name is not resolved against the working folder.
  const std::string db = demoDatabase(dir_ / "bin" / "erp.db");
  writeIni("[Banco Dados]\nServer Name=erp.db\n");
  const Outcome o = run("", "pt_BR.UTF-8", "/");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  auto owner = oradb::Session::openAsOwner(db);
  // A history row with no integration message stands for a company that succeeded, as the failure
  // test below relies on.
  auto history = owner->prepare("select count(*) from varko_ven.historico_lumetra where mensagem_integracao is null");
  history->execute();
  ASSERT_TRUE(history->next());
  EXPECT_GT(history->value(0).integer, 0);
}

TEST_F(Program, AnyArgumentWithoutADisplayEndsAtOnceWritingNothing) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  writeIni("[Banco Dados]\nServer Name=" + db + "\n");
  // An argument asks for the interactive mode, which needs a display.
  const Outcome o = run("periodo");
  // Exit code 124 would be timeout's, meaning the program waited on a dialog instead of ending.
  EXPECT_EQ(o.exitCode, 1) << "124 means it waited for the dialog";
  EXPECT_NE(o.err.find("A execução interativa precisa de uma tela"), std::string::npos) << o.err;
  EXPECT_TRUE(filesUnder(dir_ / "out").empty());
}

TEST_F(Program, RunsAtTheSameTimeEachWriteEveryHistoryRowAndWholeFiles) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  writeIni("[Banco Dados]\nServer Name=" + db + "\n");
  // A first run alone gives the reference files.
  ASSERT_EQ(run().exitCode, 0);
  const std::map<std::string, std::string> alone = filesUnder(dir_ / "out");
  ASSERT_FALSE(alone.empty());

  constexpr int kRuns = 3;
  // Three copies start in the background at once. Each `wait -n` collects one finished job, and
  // any non-zero status sets fail, so bash exits 1 if any run failed.
  const std::string command = "cd '" + dir_.string() + "' && for i in 1 2 3; do env -u DISPLAY -u WAYLAND_DISPLAY "
                              "-u QT_QPA_PLATFORM LC_ALL=pt_BR.UTF-8 timeout 120 bin/integracao-lumetra "
                              ">out$i.txt 2>err$i.txt & done; fail=0; for j in 1 2 3; do wait -n || fail=1; done; "
                              "exit $fail";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read(dir_ / "err1.txt") << read(dir_ / "err2.txt");
  for (int i = 1; i <= kRuns; ++i) EXPECT_EQ(read(dir_ / ("err" + std::to_string(i) + ".txt")), "") << i;

  auto owner = oradb::Session::openAsOwner(db);
  auto companies = owner->prepare(
      "select count(*) from varko_fis.empresa e"
      " where exists (select 1 from varko_ven.produto_lumetra p where p.codigo_empresa = e.codigo_empresa)");
  companies->execute();
  ASSERT_TRUE(companies->next());
  auto history = owner->prepare(
      "select count(*), count(distinct id_historico_lumetra) from varko_ven.historico_lumetra"
      " where mensagem_integracao is null");
  history->execute();
  ASSERT_TRUE(history->next());
  // Every run writes one history row per company with products: with 3 such companies, the 4 runs
  // give 12 rows.
  EXPECT_EQ(history->value(0).integer, (kRuns + 1) * companies->value(0).integer) << "every run's every row";
  EXPECT_EQ(history->value(1).integer, history->value(0).integer) << "each with its own id";
  // The concurrent runs write the same file names; the final files must equal the lone run's, with
  // nothing interleaved or cut short.
  EXPECT_EQ(filesUnder(dir_ / "out"), alone) << "each file whole, as one run alone writes it";
}

TEST_F(Program, TheUnattendedRunExportsYesterdayForEveryCompany) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  // CRLF line ends, blanks around the key and the value, and single quotes around the path must
  // still lead to the database.
  writeIni("[Banco Dados]\r\n Server Name = '" + db + "' \r\n");
  const Outcome o = run();
  EXPECT_EQ(o.exitCode, 0) << o.err;
  // A successful unattended run prints nothing on either stream.
  EXPECT_EQ(o.out + o.err, "");

  const std::string day = rtl::formatDateTime("yyyymmdd", rtl::yesterday());
  auto owner = oradb::Session::openAsOwner(db);
  auto companies = owner->prepare(
      "select lpad(codigo_empresa,2,0), integracao_lumetra_caminho from varko_fis.empresa e"
      " where exists (select 1 from varko_ven.produto_lumetra p where p.codigo_empresa = e.codigo_empresa)");
  companies->execute();
  int count = 0;
  while (companies->next()) {
    ++count;
    // lpad pads the company code to two characters with 0, so company 1 gives "01". Each file name
    // is the company's configured path, that code, "_ACC_", the kind and yesterday's yyyymmdd.
    const std::string prefix = companies->value(1).text + companies->value(0).text + "_ACC_";
    for (const char* kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
      EXPECT_TRUE(fs::exists(prefix + kind + "_" + day + ".txt")) << prefix << kind;
    EXPECT_FALSE(fs::exists(prefix + "SELLOUTALL_" + day + ".txt"));
  }
  EXPECT_GT(count, 0);
  auto history = owner->prepare(
      "select count(*) from varko_ven.historico_lumetra where automatico = 1 and mensagem_integracao is null"
      " and data_inicial = trunc(sysdate) - 1 and data_final = trunc(sysdate) - 1");
  history->execute();
  ASSERT_TRUE(history->next());
  EXPECT_EQ(history->value(0).integer, count);
}

// Empty pieces are kept, so "a;;b" gives "a", "", "b", and "x\r\n" split on "\r\n" gives "x" and
// "", which keeps the line counts of two files comparable.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// On success setlocale also switches the test process's own locale, which is why the test sets "C"
// again after the checks.
bool installed(const std::string& locale) { return std::setlocale(LC_ALL, locale.c_str()) != nullptr; }

// The locales the program meets, with the decimal separator of each.
struct LocaleCase {
  const char* name;
  char decimal;
};
// Each entry is a locale and the decimal separator it must put into the exported files.
constexpr LocaleCase kLocales[] = {
    {"C.UTF-8", '.'}, {"en_US.UTF-8", '.'}, {"pt_BR.UTF-8", ','}, {"de_DE.UTF-8", ','}};

// The fields that hold numbers delivered as doubles, by file kind: these
// alone carry the regional decimal separator (the quantities times 1000).
bool decimalField(const std::string& file, std::size_t field) {
  if (file.find("_SELLOUT_") != std::string::npos) return field == 6 || field == 7;
  if (file.find("_POSESTQ_") != std::string::npos) return field == 6;
  return false;
}

TEST_F(Program, WritesTheSameFilesUnderEveryLocaleButForTheDecimalSeparator) {
  for (const LocaleCase& l : kLocales) ASSERT_TRUE(installed(l.name)) << l.name << " is not installed: run scripts/bootstrap";
  std::setlocale(LC_ALL, "C");

  // The demo, with quantities that give fractions once multiplied by 1000.
  const auto exportUnder = [&](const LocaleCase& l, const std::string& folder) {
    const fs::path base = dir_ / folder;
    fs::create_directories(base);
    const std::string db = demoDatabase(base / "erp.db");
    auto owner = oradb::Session::openAsOwner(db);
    // Adding 0.0005 turns a quantity of 2 into 2.0005, which times 1000 is 2000.5, so every sold
    // quantity carries a fraction; the stock's 0.2505 does the same, 3.2505 giving 3250.5.
    owner->prepare("update varko_nfe.item_nota set quantidade = quantidade + 0.0005")->execute();
    owner->prepare("update varko_mat.saldo_almoxarifado set quantidade = quantidade + 0.2505")->execute();
    // Each locale gets its own demo database, and the configuration file beside the executable is
    // rewritten to point at it.
    writeIni("[Banco Dados]\nServer Name=" + db + "\n");
    const Outcome o = run("", l.name);
    EXPECT_EQ(o.exitCode, 0) << l.name << ": " << o.err;
    EXPECT_EQ(o.out + o.err, "") << l.name;

    auto history = owner->prepare(
        "select count(*), count(distinct id_historico_lumetra), count(distinct codigo_empresa), min(codigo_empresa)"
        " from varko_ven.historico_lumetra where mensagem_integracao is null");
    history->execute();
    EXPECT_TRUE(history->next());
    auto companies = owner->prepare(
        "select count(*) from varko_fis.empresa e"
        " where exists (select 1 from varko_ven.produto_lumetra p where p.codigo_empresa = e.codigo_empresa)");
    companies->execute();
    EXPECT_TRUE(companies->next());
    const std::int64_t expected = companies->value(0).integer;
    // All three counts must equal the number of companies with products: no company written twice,
    // no id reused and each row under its own company.
    EXPECT_EQ(history->value(0).integer, expected) << l.name << ": one history row per company";
    EXPECT_EQ(history->value(1).integer, expected) << l.name << ": each row with its own id";
    EXPECT_EQ(history->value(2).integer, expected) << l.name << ": each row with its company's code";
    EXPECT_GT(history->value(3).integer, 0) << l.name;
    return filesUnder(base / "out");
  };

  // The C.UTF-8 run is the reference, and it runs again in the loop under its own folder.
  const std::map<std::string, std::string> reference = exportUnder(kLocales[0], "reference");
  ASSERT_FALSE(reference.empty());
  for (const LocaleCase& l : kLocales) {
    const std::map<std::string, std::string> files = exportUnder(l, l.name);
    ASSERT_EQ(files.size(), reference.size()) << l.name;
    int fractions = 0;
    for (const auto& [name, text] : reference) {
      ASSERT_TRUE(files.count(name)) << l.name << ": " << name << " is missing";
      const std::vector<std::string> want = split(text, "\r\n");
      const std::vector<std::string> got = split(files.at(name), "\r\n");
      ASSERT_EQ(got.size(), want.size()) << l.name << ": " << name;
      for (std::size_t i = 0; i < want.size(); ++i) {
        const std::vector<std::string> wantFields = split(want[i], ";");
        std::vector<std::string> expectFields = wantFields;
        for (std::size_t f = 0; f < expectFields.size(); ++f) {
          // Only decimal fields that hold '.' in the reference change, where '.' becomes the
          // locale's separator; every other field must match byte for byte.
          if (!decimalField(name, f) || expectFields[f].find('.') == std::string::npos) continue;
          std::replace(expectFields[f].begin(), expectFields[f].end(), '.', l.decimal);
          ++fractions;
        }
        std::string expected;
        for (std::size_t f = 0; f < expectFields.size(); ++f) expected += (f ? ";" : "") + expectFields[f];
        EXPECT_EQ(got[i], expected) << l.name << ": " << name << " line " << i + 1;
      }
    }
    // This guards against a fixture whose numbers are all whole, since the comparison would then
    // prove nothing about the separator.
    EXPECT_GT(fractions, 0) << "the fixture has no fraction in a decimal field";
  }
}

// The history of a run, its folders relative to `root`.
std::vector<std::string> historyOf(const std::string& db, const std::string& root) {
  auto owner = oradb::Session::openAsOwner(db);
  auto rows = owner->prepare(
      "select codigo_empresa || ';' || automatico || ';' || to_char(data_inicial, 'YYYYMMDD') || ';' ||"
      " to_char(data_final, 'YYYYMMDD') || ';' || replace(caminho_arquivos, :root, '') || ';' ||"
      " nvl(mensagem_integracao, '-') from varko_ven.historico_lumetra order by codigo_empresa");
  rows->bind("root", oradb::Value::ofText(root));
  rows->execute();
  std::vector<std::string> lines;
  while (rows->next()) lines.push_back(rows->value(0).text);
  return lines;
}

TEST_F(Program, ThroughAnOdbcDataSourceWritesWhatTheInProcessRunWrites) {
  for (const char* locale : {"C.UTF-8", "pt_BR.UTF-8"}) {
    const fs::path base = dir_ / locale;
    std::map<std::string, std::map<std::string, std::string>> files;
    std::map<std::string, std::vector<std::string>> history;
    // Each locale runs twice on fresh databases with the same update: once naming the database
    // file, once through a data source name.
    for (const char* path : {"in-process", "odbc"}) {
      const fs::path folder = base / path;
      fs::create_directories(folder);
      const std::string db = demoDatabase(folder / "erp.db");
      oradb::Session::openAsOwner(db)->execute("update varko_nfe.item_nota set quantidade = quantidade + 0.0005");
      const bool odbc = std::string(path) == "odbc";
      writeIni("[Banco Dados]\nServer Name=" + (odbc ? std::string("ERPODBC") : db) + "\n");
      // writePrivateOdbc gives the environment assignments that point the run at a private ODBC
      // set-up in which ERPODBC names the database; the direct run adds none.
      const std::string environment = odbc ? testing_support::writePrivateOdbc(base / "ini", "ERPODBC", db) : "";
      const Outcome o = run("", locale, "", environment);
      EXPECT_EQ(o.exitCode, 0) << locale << " " << path << ": " << o.err;
      EXPECT_EQ(o.err, "") << locale << " " << path;
      files[path] = filesUnder(folder / "out");
      history[path] = historyOf(db, folder.string());
    }
    EXPECT_FALSE(files["odbc"].empty()) << locale;
    // Files and history must be the same whichever way the database is reached.
    EXPECT_EQ(files["odbc"], files["in-process"]) << locale;
    EXPECT_EQ(history["odbc"], history["in-process"]) << locale;
    EXPECT_FALSE(history["odbc"].empty()) << locale;
  }
}

// The history rows of a database, one line per row in order of id.
std::vector<std::string> historyRows(const std::string& db) {
  auto owner = oradb::Session::openAsOwner(db);
  auto rows = owner->prepare(
      "select codigo_empresa || ';' || automatico || ';' || nvl(mensagem_integracao, '-')"
      " from varko_ven.historico_lumetra order by id_historico_lumetra");
  rows->execute();
  std::vector<std::string> lines;
  while (rows->next()) lines.push_back(rows->value(0).text);
  return lines;
}

// A scheduler learns from the exit code whether every company succeeded,
// and from standard error which did not; the history rows stay as they are.
TEST_F(Program, EachFailedCompanyLeavesALineAndTheRunEndsWithExitCode2) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  writeIni("[Banco Dados]\nServer Name=" + db + "\n");
  const std::string day = rtl::formatDateTime("yyyymmdd", rtl::yesterday());
  // This is the text each failing company gets: its folder is gone, so creating its CADPROD file
  // fails.
  const auto failure = [&](const std::string& company) {
    return "Erro: Cannot create file \"" + (dir_ / "out" / company).string() + "/" + company + "_ACC_CADPROD_" + day +
           ".txt\". No such file or directory";
  };
  struct Case {
    const char* what;
    std::vector<std::string> missingFolders;
  };
  // The cases go from fewer missing folders to more because a removed folder is never recreated;
  // by the third case folder 02 is already gone.
  const Case cases[] = {{"no company fails", {}}, {"one company fails", {"02"}}, {"every company fails", {"01", "02", "03"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& company : c.missingFolders) fs::remove_all(dir_ / "out" / company);
    const std::vector<std::string> before = historyRows(db);
    const Outcome o = run("", "C.UTF-8");  // the system's reasons in English
    std::string expectedErr;
    std::vector<std::string> expectedRows = before;
    for (const char* company : {"01", "02", "03"}) {
      const bool fails = std::count(c.missingFolders.begin(), c.missingFolders.end(), company) > 0;
      // The error line names the company as a plain number, "02" becoming 2, and then gives the
      // same text that is stored in its history row.
      if (fails) expectedErr += "Empresa " + std::to_string(std::stoi(company)) + ": " + failure(company) + "\n";
      // Each run appends one automatic row per company, holding the failure text, or "-" for an
      // empty message.
      expectedRows.push_back(std::to_string(std::stoi(company)) + ";1;" + (fails ? failure(company) : "-"));
    }
    // Exit code is 2 when any company fails, even when all of them fail.
    EXPECT_EQ(o.exitCode, c.missingFolders.empty() ? 0 : 2);
    EXPECT_EQ(o.err, expectedErr);
    EXPECT_EQ(historyRows(db), expectedRows);
  }
}

// Under systemd, standard error is the journal's stream: every line of an
// error carries the journal's priority, so that "journalctl -p err" shows it.
TEST_F(Program, UnderTheJournalEveryErrorLineCarriesItsPriority) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  // Company 2's output folder is removed so the run has a failing company to report.
  fs::remove_all(dir_ / "out" / "02");
  // err.txt is created before the run so its device and inode can be read. The redirection in run
  // truncates that same file and keeps its inode, so the program's standard error matches
  // JOURNAL_STREAM.
  std::ofstream(dir_ / "err.txt");
  struct stat err {};
  ASSERT_EQ(::stat((dir_ / "err.txt").c_str(), &err), 0);
  const std::string journal = "JOURNAL_STREAM=" + std::to_string(err.st_dev) + ":" + std::to_string(err.st_ino);

  writeIni("[Banco Dados]\nServer Name=" + db + "\n");
  Outcome o = run("", "pt_BR.UTF-8", "", journal);
  EXPECT_EQ(o.exitCode, 2);
  // "<3>" is the journal's error priority, and it must open the output.
  EXPECT_EQ(o.err.rfind("<3>Empresa 2: Erro: Cannot create file", 0), 0u) << o.err;

  writeIni("[Banco Dados]\nServer Name=ERPPROD\n");
  o = run("", "pt_BR.UTF-8", "", journal);
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err.rfind("<3>Exception ", 0), 0u) << o.err;
  // The prefix repeats on each line of a multi-line message, here on the line after "Exception
  // ...".
  EXPECT_NE(o.err.find("\n<3>ORA-12154: TNS:could not resolve the connect identifier specified.\n"),
            std::string::npos) << o.err;

  // Standard error that is not the journal's stream stays plain text.
  o = run("", "pt_BR.UTF-8", "", "JOURNAL_STREAM=1:1");
  EXPECT_EQ(o.err.rfind("Exception ", 0), 0u) << o.err;
}

// A database file the run's user cannot write, or in a folder it cannot
// write, is named with its cause instead of passing for an unknown name.
TEST_F(Program, ADatabaseThatCannotBeWrittenIsNamedWithTheCause) {
  // Root may write any file: the run then goes as the user nobody.
  const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  const fs::path folder = dir_ / "data";
  fs::create_directories(folder);
  const std::string db = demoDatabase(folder / "erp.db");
  writeIni("[Banco Dados]\nServer Name=" + db + "\n");
  // Both cases share these first two lines; the third line names the cause.
  const std::string head = "ORA-01157: cannot identify/lock data file 1 - see DBWR trace file\nORA-01110: data file 1: '" +
                           db + "'\n";
  struct Case {
    const char* what;
    fs::perms file;
    fs::perms folder;
    std::string message;
  };
  const Case cases[] = {
      {"a read-only file", fs::perms(0444), fs::perms(0777),
       head + "ORA-27041: unable to open file: the file cannot be read and written by this user (Permission denied)"},
      {"a read-only folder", fs::perms(0666), fs::perms(0555),
       head + "ORA-27040: file create error, unable to create file: the folder '" + folder.string() +
           "' cannot be written by this user (Permission denied); the database keeps its journal files beside its "
           "file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // File permissions are not restored between cases; the second case sets the file to 0666
    // itself.
    fs::permissions(db, c.file);
    fs::permissions(folder, c.folder);
    const Outcome o = run("", "C.UTF-8", "", asUser);  // the system's reasons in English
    // The folder becomes writable again at once, so the next case and TearDown can change and
    // remove what it holds.
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("ORA-12154"), std::string::npos) << o.err;
  }
}

// The catch-up setting of the unattended run: a value that is no whole
// number from 0 to 366 ends the run before anything is written.
TEST_F(Program, AWrongCatchUpSettingEndsTheRunNamingTheKeyBeforeAnythingIsWritten) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  // Each of these must be refused: text, values out of range, trailing words, a fraction, a plus
  // sign, and a number larger than a 32-bit int can hold.
  for (const char* value : {"abc", "-1", "367", "7 dias", "1.5", "+3", "99999999999"}) {
    SCOPED_TRACE(value);
    writeIni("[Banco Dados]\nServer Name=" + db + "\n[Agendamento]\nRecuperar Dias=" + value + "\n");
    const Outcome o = run();
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("Atenção! O parâmetro [Agendamento] Recuperar Dias do Arquivo de Configuração "
                         "corvanta_db.ini deve ser um número inteiro de 0 a 366: \"" + std::string(value) + "\""),
              std::string::npos) << o.err;
    // The value is checked before any export, so no files and no history rows appear.
    EXPECT_TRUE(filesUnder(dir_ / "out").empty());
    EXPECT_TRUE(historyRows(db).empty());
  }
  // An empty value and both ends of the range are accepted.
  for (const char* value : {"", "0", "366"}) {
    SCOPED_TRACE(value);
    writeIni("[Banco Dados]\nServer Name=" + db + "\n[Agendamento]\nRecuperar Dias=" + value + "\n");
    const Outcome o = run();
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
  }
}

// A run after an outage writes the days the companies missed, then
// yesterday; a company that fails on them fails the run, one line a day.
TEST_F(Program, ACatchUpRunEndsWithExitCode2AndALinePerFailedCompanyDay) {
  const std::string db = demoDatabase(dir_ / "erp.db");
  const rtl::DateTime ontem = rtl::yesterday();
  const auto dayText = [](rtl::DateTime d, const char* mask) { return rtl::formatDateTime(mask, d); };
  {
    auto owner = oradb::Session::openAsOwner(db);
    // Every company's last good run was three days before yesterday.
    for (int company : {1, 2, 3})
      owner->execute("insert into varko_ven.historico_lumetra values (varko_ven.sq_historico_lumetra.nextval,"
                     " sysdate, " + std::to_string(company) + ", trunc(sysdate) - 4, trunc(sysdate) - 4, 1, 'x', null)");
  }
  // Company 2 fails on every day while companies 1 and 3 succeed.
  fs::remove_all(dir_ / "out" / "02");
  writeIni("[Banco Dados]\nServer Name=" + db + "\n[Agendamento]\nRecuperar Dias=7\n");
  const Outcome o = run("", "C.UTF-8");
  EXPECT_EQ(o.exitCode, 2);
  std::string expected;
  // back goes 2, 1, 0, from the oldest day to yesterday, the order the lines must appear in. Only
  // the missed days carry ", dia dd/mm/yyyy"; yesterday's line has none.
  for (int back : {2, 1, 0}) {
    const rtl::DateTime d{ontem.days - back};
    const rtl::CivilDate c = rtl::civilDate(d);
    char when[16];
    std::snprintf(when, sizeof when, "%02d/%02d/%04d", c.day, c.month, c.year);
    expected += "Empresa 2" + (back ? ", dia " + std::string(when) : std::string()) + ": Erro: Cannot create file \"" +
                (dir_ / "out" / "02").string() + "/02_ACC_CADPROD_" + dayText(d, "yyyymmdd") +
                ".txt\". No such file or directory\n";
  }
  EXPECT_EQ(o.err, expected);
  const std::map<std::string, std::string> files = filesUnder(dir_ / "out");
  // The count is 2 companies × 3 days × 5 kinds = 30 files.
  EXPECT_EQ(files.size(), 2u * 3 * 5) << "companies 1 and 3, three days, five files";
  for (const char* company : {"01", "03"})
    for (int back : {2, 1, 0})
      EXPECT_TRUE(files.count(std::string(company) + "/" + company + "_ACC_SELLOUT_" +
                              dayText(rtl::DateTime{ontem.days - back}, "yyyymmdd") + ".txt"))
          << company << " " << back;
}

TEST(LastChance, TheMessageEndsWithOneFullStop) {
  // A fixed address makes the expected text exact.
  const void* at = reinterpret_cast<const void*>(0x1234);
  EXPECT_EQ(app::lastChanceText("EDatabaseError", "integracao-lumetra", at, "ORA-01017: invalid username/password; logon denied"),
            "Exception EDatabaseError in module integracao-lumetra at 0x1234.\n"
            "ORA-01017: invalid username/password; logon denied.");
  // A message that already ends in '.' gets no second one, while one that ends in '!' still gets a
  // '.'.
  EXPECT_EQ(app::lastChanceText("Exception", "m", at, "Pronto."), "Exception Exception in module m at 0x1234.\nPronto.");
  EXPECT_EQ(app::lastChanceText("Exception", "m", at, "Atenção!"), "Exception Exception in module m at 0x1234.\nAtenção!.");
}

}  // namespace
