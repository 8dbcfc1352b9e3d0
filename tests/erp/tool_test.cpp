// corvanta-erpdb as a user runs it: commands, messages, exit statuses, and
// the sql command's input and output conventions.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "erp_test_support.h"

namespace erp {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Tool : public testing::Test {
 protected:
  // Runs the tool in the test's folder with `arguments` (shell words), the
  // given standard input and environment assignments.
  Outcome run(const std::string& arguments, const std::string& input = "", const std::string& environment = "LC_ALL=C") {
    write("stdin.txt", input);
    const std::string command = "cd '" + folder_.root().string() + "' && env " + environment + " '" +
                                CORVANTA_ERPDB + "' " + arguments + " <stdin.txt >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("stdout.txt"), read("stderr.txt")};
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_.path(name)) << text; }
  std::string read(const std::string& name) {
    std::ifstream in(folder_.path(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string& name) { return std::filesystem::exists(folder_.path(name)); }

  test::TempFolder folder_;
};

// Oracle's dialect in, the export's texts out: NUMBER(4) and NUMBER(10) as
// integers, NUMBER(15,4) with the regional decimal separator, a computed
// number as a double, DATE as a timestamp, null as an empty field.
constexpr char kScript[] =
    "-- a company and a balance\n"
    "insert into varko_fis.empresa (codigo_empresa, cgc, razao_social, uf, cidade, bairro, cep,\n"
    "  utiliza_integracao_lumetra, integracao_lumetra_fornec, integracao_lumetra_caminho)\n"
    "values (7, '12.345.678/0001-90', 'Tintas d''Oeste; Matriz', 'SP', NULL, 'Centro', '05089-000', 1, 100,\n"
    "  '/tmp/out/07/');\n"
    "insert into varko_mat.saldo_almoxarifado\n"
    "values (5, 10, to_date('31/01/2025 14:30', 'DD/MM/YYYY HH24:MI'), 12.5);\n"
    "/* both rows back */\n"
    "select codigo_empresa, razao_social, uf, cidade, varko.so_numero(cgc) from varko_fis.empresa;\n"
    "select codigo_material, data_saldo, quantidade, quantidade * 2 from varko_mat.saldo_almoxarifado;\n"
    "BEGIN\n"
    "  VARKO.SET_NLS_PARAMETERS;\n"
    "END;\n"
    "/\n"
    "select to_char(quantidade) from varko_mat.saldo_almoxarifado;\n";

TEST_F(Tool, SqlRunsAScriptFileOrStandardInputAndPrintsRowsAsTheExportWrites) {
  struct Case {
    const char* locale;
    const char* decimal;
  };
  for (const Case& c : {Case{"C", "."}, Case{"pt_BR.UTF-8", ","}}) {
    SCOPED_TRACE(c.locale);
    std::filesystem::remove_all(folder_.path("x.db"));
    ASSERT_EQ(run("create x.db").status, 0);
    write("script.sql", kScript);
    const std::string environment = std::string("LC_ALL=") + c.locale;
    const Outcome fromFile = run("sql x.db script.sql", "", environment);
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, std::string("7;Tintas d'Oeste; Matriz;SP;;12345678000190\n") +
                                "5;31/01/2025 14:30:00;12" + c.decimal + "5;25\n" + "12,5\n");
    EXPECT_EQ(fromFile.err, "");

    const Outcome fromInput = run("sql x.db", "select count(*), max(uf) from varko_fis.empresa;\n", environment);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, "1;SP\n");
  }
}

TEST_F(Tool, CreateRefusesAnExistingFile) {
  write("x.db", "not a database");
  const Outcome r = run("create x.db");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("x.db"), std::string::npos) << r.err;
  EXPECT_EQ(read("x.db"), "not a database");
}

TEST_F(Tool, TheFirstFailingStatementStopsTheRun) {
  ASSERT_EQ(run("create x.db").status, 0);
  const Outcome r = run("sql x.db",
                    "insert into varko_fin.representante values (1, 'Ana');\n"
                    "select * from varko_fin.representantes;\n"
                    "insert into varko_fin.representante values (2, 'Bia');\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2: ORA-00942: table or view does not exist"), std::string::npos) << r.err;
  EXPECT_EQ(run("sql x.db", "select razao_social from varko_fin.representante;\n").out, "Ana\n");
}

TEST_F(Tool, AnUnsplittableScriptRunsNothing) {
  ASSERT_EQ(run("create x.db").status, 0);
  const Outcome r = run("sql x.db", "insert into varko_fin.representante values (1, 'Ana');\nselect 'open from dual;\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2: quoted text not terminated"), std::string::npos) << r.err;
  EXPECT_EQ(run("sql x.db", "select count(*) from varko_fin.representante;\n").out, "0\n");
}

TEST_F(Tool, SqlOnAMissingFileIsAnErrorAndCreatesNothing) {
  const Outcome r = run("sql missing.db", "select 1 from dual;\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.db"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("missing.db"));
}

TEST_F(Tool, UsageErrorsExitWithTwo) {
  for (const char* arguments :
       {"", "create", "sql", "frobnicate x.db", "create a.db b.db", "sql x.db a.sql b.sql",
        "synth x.db --companies 1", "synth x.db --companies 1 --products 1 --customers 1 --items-per-day 1 --days x",
        "synth x.db --companies 1 --products 1 --customers 1 --items-per-day 1 --days 1 --colour red",
        "synth x.db --companies 1 --products 1 --customers 1 --items-per-day 1 --days -3"}) {
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_NE(r.err.find("usage: corvanta-erpdb"), std::string::npos) << arguments;
  }
  EXPECT_FALSE(exists("x.db"));
}

TEST_F(Tool, DemoCreatesTheDatabaseAndTheCompanyFolders) {
  const Outcome r = run("demo d.db");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* company : {"01", "02", "03"})
    EXPECT_TRUE(std::filesystem::is_directory(folder_.root() / "out" / company)) << company;
  EXPECT_EQ(run("sql d.db", "select count(*) from varko_fis.empresa;\n").out, "3\n");

  const Outcome again = run("demo d.db");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("d.db"), std::string::npos) << again.err;
  EXPECT_EQ(run("sql d.db", "select count(*) from varko_fis.empresa;\n").out, "3\n");
}

TEST_F(Tool, SynthLoadsTheShapeAndLeavesNothingWhenItFails) {
  const Outcome r = run("synth s.db --companies 2 --products 30 --customers 20 --items-per-day 50 --days 3 --seed 9");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run("sql s.db", "select count(*) from varko_nfe.item_nota;\n").out, "150\n");

  const Outcome bad = run("synth t.db --companies 10000 --products 1 --customers 1 --items-per-day 1 --days 1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("--companies"), std::string::npos) << bad.err;
  EXPECT_FALSE(exists("t.db"));
}

}  // namespace
}  // namespace erp
