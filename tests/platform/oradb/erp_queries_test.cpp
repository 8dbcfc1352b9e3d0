// The export's query texts, word for word from queries/, run on the ERP
// tables as the program's own user after its session set-up, with stub
// routines standing in for the ERP's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

const char* const kUser = "corvanta$SVCS";
const char* const kPassword = "Pw123";
const char* const kRolePassword = "ROLEPASSWORD0123456789ABCDEFG";

void registerStubRoutines() {
  static const bool registered = [] {
    registerFunction("VARKO.SO_NUMERO", 1, [](RoutineContext&, const std::vector<Value>& args) {
      std::string digits;
      if (args[0].kind == Value::Kind::Text) {
        for (char c : args[0].text) {
          if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
        }
      }
      return digits.empty() ? Value::null() : Value::ofText(digits);
    }, true, "VARCHAR2");
    registerFunction("VARKO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", 3,
                     [](RoutineContext& context, const std::vector<Value>& args) {
                       auto q = context.session().prepareNative(
                           "SELECT \"QUANTIDADE\" FROM \"VARKO_MAT.SALDO_ALMOXARIFADO\" WHERE \"CODIGO_MATERIAL\" = :m "
                           "AND \"ALMOXARIFADO\" = :a AND \"DATA_SALDO\" <= :d ORDER BY \"DATA_SALDO\" DESC LIMIT 1");
                       q->bind("m", args[0]);
                       q->bind("a", args[1]);
                       q->bind("d", args[2]);
                       q->execute();
                       return q->next() ? q->value(0) : Value::null();
                     }, false, "NUMBER");
    registerProcedure("VARKO.SET_NLS_PARAMETERS", 0, [](RoutineContext& context, const std::vector<Value>&) {
      context.session().nls() = NlsSettings{',', '.', "DD/MM/YYYY"};
    });
    registerProcedure("VARKO.PKG_VARKO.SET_EMPRESA", 1, [](RoutineContext& context, const std::vector<Value>& args) {
      context.session().setContext("EMPRESA", args[0]);
    });
    return true;
  }();
  (void)registered;
}

// 2024-03-05 and 2024-03-06 as Julian days.
constexpr double kMarch5 = 2460375.0;
constexpr double kMarch6 = 2460376.0;

class ErpQueries : public EngineTest {
 protected:
  void SetUp() override {
    registerStubRoutines();
    EngineTest::SetUp();
    runScript(*owner_, "erp_schema.sql");
    runScript(*owner_, "erp_rows.sql");
    run(std::string("create user ") + kUser + " identified by " + kPassword);
    run(std::string("create role varko_user identified by ") + kRolePassword);
    for (const char* table :
         {"varko_fis.empresa", "varko_mat.fornecedor", "varko_mat.material", "varko_mat.familia",
          "varko_mat.unidade_medida", "varko_mat.nota_saida", "varko_mat.nota_entrada",
          "varko_mat.categoria_nota_entrada", "varko_mat.saldo_almoxarifado", "varko_ven.produto",
          "varko_ven.produto_lumetra", "varko_ven.produto_ean", "varko_ven.parametros", "varko_ven.pedido",
          "varko_ven.categoria_pedido", "varko_ven.boletim_ocorrencia_dev", "varko_ven.historico_lumetra",
          "varko_nfe.nota_fiscal", "varko_nfe.item_nota", "varko_fin.cliente", "varko_fin.representante",
          "varko.config_varko"}) {
      run(std::string("grant select on ") + table + " to varko_user");
    }
    run("grant insert on varko_ven.historico_lumetra to varko_user");
    run("grant select on varko_ven.sq_historico_lumetra to varko_user");
    run("grant execute on varko.so_numero to varko_user");
    run("grant execute on varko_mat.estoque_atual_almoxarifado to varko_user");
    run("grant execute on varko.set_nls_parameters to varko_user");
    run("grant execute on varko.pkg_varko to varko_user");
    run(std::string("grant varko_user to ") + kUser);

    // The program's session set-up.
    user_ = Session::logon(path_, kUser, kPassword);
    user_->execute(std::string("SET ROLE VARKO_USER IDENTIFIED BY ") + kRolePassword);
    user_->execute("BEGIN VARKO.SET_NLS_PARAMETERS; END;");
    auto company = user_->prepare("BEGIN VARKO.PKG_VARKO.SET_EMPRESA(:empresa); END;");
    company->bind("empresa", Value::ofReal(1.0));
    company->execute();
  }

  void TearDown() override {
    user_.reset();
    EngineTest::TearDown();
  }

  // Runs a query file with the export's parameters (company 1, 5 to 6 March
  // 2024) bound where the text names them.
  std::vector<std::string> export_(const std::string& file, double company = 1.0) {
    auto statement = user_->prepare(queryText(file));
    for (const std::string& name : statement->parameterNames()) {
      std::string key = name;
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
      if (key == "codigo_empresa") statement->bind(name, Value::ofReal(company));
      if (key == "data_inicial") statement->bind(name, Value::ofDate(kMarch5));
      if (key == "data_final") statement->bind(name, Value::ofDate(kMarch6));
    }
    statement->execute();
    return rowsOf(*statement);
  }

  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  std::unique_ptr<Session> user_;
};

TEST_F(ErpQueries, CompanySelectionNamesTheFilesOfTakingPartCompanies) {
  const std::vector<std::string> expected{
      "1|/out/01/|01_ACC_CADPROD_20240306.txt|01_ACC_CADSITE_20240306.txt|01_ACC_POSESTQ_20240306.txt|"
      "01_ACC_SELLOUT_20240306.txt|01_ACC_SELLOUTALL_20240306.txt|01_ACC_PDVS_20240306.txt"};
  EXPECT_EQ(export_("Q_EmpresaSelecionada.sql", 0.0), expected);
  EXPECT_EQ(export_("Q_EmpresaSelecionada.sql", 1.0), expected);
  EXPECT_TRUE(export_("Q_EmpresaSelecionada.sql", 2.0).empty());
}

TEST_F(ErpQueries, HeadersAndTrailer) {
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  EXPECT_EQ(export_("Q_Cabecalho.sql"), (std::vector<std::string>{std::string("H|12.345.678/0001-90|") + today}));
  EXPECT_EQ(export_("Q_CabecalhoMovimento.sql"),
            (std::vector<std::string>{"H|12.345.678/0001-90|20240305|20240306"}));
  EXPECT_TRUE(export_("Q_Cabecalho.sql", 2.0).empty());  // integration switch off
  EXPECT_EQ(export_("Q_Fim.sql"), (std::vector<std::string>{"E"}));
}

TEST_F(ErpQueries, ProductRegistry) {
  EXPECT_EQ(sorted(export_("Q_Produto.sql")),
            (std::vector<std::string>{
                "V|98.765.432/0001-10|Fabricante|P1|Produto Um|5|Bebidas|<null>|<null>|<null>|<null>|E|"
                "7891234567890|Unidade|UN|1000|A|20240301",
                "V|98.765.432/0001-10|Fabricante|P2|Produto Dois|5|Bebidas|<null>|<null>|<null>|<null>|E|P2|"
                "Unidade|UN|1000|I|20240229"}));
}

TEST_F(ErpQueries, SiteRegistry) {
  EXPECT_EQ(export_("Q_CDS.sql"),
            (std::vector<std::string>{"V|12345678000190|Distribuidora Um|SP|São Paulo|Centro|01310100|A"}));
}

TEST_F(ErpQueries, StockPositionOfTheDayBeforeThePeriod) {
  EXPECT_EQ(sorted(export_("Q_PosicaoEstoque.sql")),
            (std::vector<std::string>{
                "V|12345678000190|98765432000110|7891234567890|<null>|<null>|12500|H|20240305",
                "V|12345678000190|98765432000110|P2|<null>|<null>|0|H|20240305"}));
}

TEST_F(ErpQueries, SellOutMixesSalesAndReturnsByDateAndInvoice) {
  const std::string company = "V|12345678000190|98765432000110|";
  EXPECT_EQ(export_("Q_Vendas.sql"),
            (std::vector<std::string>{
                company + "P2|<null>|<null>|1000|500|BRL|124|20240305|C|5102|2|11111111000111|Cliente Loja|"
                          "13000-000|<null>|15-Rep Quinze|<null>|<null>",
                company + "7891234567890|<null>|<null>|2500|1099|BRL|123|20240306|V|5102|2|11111111000111|"
                          "Cliente Loja|13000-000|<null>|7-Rep Sete|<null>|<null>",
                company + "7891234567890|<null>|<null>|1000|333|BRL|125|20240306|DV|1202|2|11111111000111|"
                          "Cliente Loja|13000-001|<null>|7-Rep Sete|<null>|<null>"}));
}

TEST_F(ErpQueries, PointsOfSaleGroupCustomersAndCleanTheirTexts) {
  const std::string customer = "V|11111111000111|Cliente Loja|Loja|BRA|<null>|SP|Campinas|Bairro|Rua A 12 10|<null>|"
                               "<null>|7-Rep Sete|20200102|";
  EXPECT_EQ(sorted(export_("Q_Clientes.sql")),
            (std::vector<std::string>{customer + "13000000|JoãoSilva|A", customer + "13000001|JoãoSilva|A"}));
}

TEST_F(ErpQueries, SellOutSummaryTotalsPerTransactionType) {
  std::vector<std::string> summary = export_("Q_ResumoVendas.sql");
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary[0], "Operação|Quantidade|Valor");
  summary.erase(summary.begin());
  EXPECT_EQ(sorted(summary),
            (std::vector<std::string>{"Cancelamentos|1000|500", "Devoluções|1000|333", "Vendas|2500|1099"}));
}

TEST_F(ErpQueries, SummaryTotalsUseTheSessionsDecimalComma) {
  owner_->execute("update varko_nfe.item_nota set quantidade = 0.0005 where id_item_nota = 2");
  std::vector<std::string> summary = export_("Q_ResumoVendas.sql");
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Cancelamentos|,5|500"), summary.end());
}

TEST_F(ErpQueries, HistoryRowWithTheNextSequenceValue) {
  EXPECT_TRUE(export_("historico_select.sql").empty());
  EXPECT_EQ(export_("GetSequencial.sql"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(export_("GetSequencial.sql"), (std::vector<std::string>{"2"}));
  auto insert = user_->prepare(
      "insert into varko_ven.historico_lumetra (id_historico_lumetra, data_integracao, codigo_empresa, "
      "data_inicial, data_final, automatico, caminho_arquivos, mensagem_integracao) values (:id, :agora, "
      ":codigo_empresa, :data_inicial, :data_final, :automatico, :caminho, :mensagem)");
  insert->bind("id", Value::ofReal(2.0));
  insert->bind("agora", Value::ofDate(kMarch6 + 0.5));
  insert->bind("codigo_empresa", Value::ofReal(1.0));
  insert->bind("data_inicial", Value::ofDate(kMarch5));
  insert->bind("data_final", Value::ofDate(kMarch6));
  insert->bind("automatico", Value::ofInteger(1));
  insert->bind("caminho", Value::ofText("/out/01/"));
  insert->bind("mensagem", Value::ofText(""));
  insert->execute();
  EXPECT_EQ(insert->rowsAffected(), 1);
  EXPECT_EQ(export_("historico_select.sql"),
            (std::vector<std::string>{"2|20240306 12:00:00|1|20240305|20240306|1|/out/01/|<null>"}));
}

TEST_F(ErpQueries, TheSessionSetUpSetTheSessionsSettings) {
  EXPECT_EQ(user_->nls().decimalCharacter, ',');
  EXPECT_EQ(user_->nls().dateFormat, "DD/MM/YYYY");
  EXPECT_EQ(show(user_->context("EMPRESA")), "1");
}

TEST_F(ErpQueries, LookupDialogStatementsWrapTheCallersQuery) {
  const std::string search =
      "SELECT * FROM (\r\nselect c.codigo_cliente, c.razao_social nome from varko_fin.cliente c\r\n)\r\n"
      "/* Clausula WHERE */\r\nWHERE Upper(\"NOME\") LIKE '%LOJA%' \r\n/* Clausula ORDER BY */\r\nORDER BY \"NOME\"";
  EXPECT_EQ(rows(*user_, search), (std::vector<std::string>{"10|Cliente Loja"}));
  EXPECT_EQ(rows(*user_, "select codigo_cliente a, razao_social b from varko_fin.cliente where upper(razao_social) "
                         "like '%' order by \"A\" ASC /* ORDER ASC */"),
            (std::vector<std::string>{"10|Cliente Loja"}));
}

TEST_F(ErpQueries, ExportQueriesUseIndexes) {
  // The sell-out must reach invoices through their company and issue date.
  auto plan = owner_->prepareNative("EXPLAIN QUERY PLAN SELECT 1 FROM \"VARKO_NFE.NOTA_FISCAL\" AS nf WHERE "
                                    "nf.\"CODIGO_EMPRESA\" = 1 AND nf.\"DATA_EMISSAO\" BETWEEN 1 AND 2");
  plan->execute();
  ASSERT_TRUE(plan->next());
  EXPECT_NE(plan->value(3).text.find("NOTA_FISCAL_EMPRESA_DATA"), std::string::npos) << plan->value(3).text;
}

}  // namespace
}  // namespace oradb::testing

namespace oradb::testing {
namespace {

TEST_F(ErpQueries, EveryCutOfALongQueryFailsWithAnOracleError) {
  const std::string text = queryText("Q_ResumoVendas.sql");
  int failures = 0;
  for (std::size_t cut = 1; cut < text.size(); cut += 7) {
    try {
      user_->translate(text.substr(0, cut));
    } catch (const OraError& e) {
      ++failures;
      EXPECT_TRUE(std::string(e.what()).rfind("ORA-", 0) == 0) << e.what();
    }
  }
  EXPECT_GT(failures, 0);
  EXPECT_NO_THROW(user_->translate(text));
}

}  // namespace
}  // namespace oradb::testing
