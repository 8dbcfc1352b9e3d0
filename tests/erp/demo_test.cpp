// The demo data set: every extract has detail records for yesterday, and the
// rows that show each extract rule are there.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "erp/schema.h"
#include "erp_test_support.h"
#include "platform/rtl/datetime.h"

namespace erp {
namespace {

using test::count;

// The sell-out's two branches (sales and returns) with their joins and
// filters, counting items per transaction type for company :e and day :d.
constexpr char kSellOutTypes[] =
    "select case when nf.situacao = 'C' then 'C' when c.operacao = 'O' then 'T' else c.operacao end, count(*)"
    " from varko_fis.empresa e, varko_mat.fornecedor f, varko_ven.parametros p, varko_ven.produto_lumetra pr,"
    " varko_ven.produto pro, varko_nfe.nota_fiscal nf, varko_nfe.item_nota inf, varko_mat.nota_saida ns,"
    " varko_ven.pedido pd, varko_fin.cliente cl, varko_ven.categoria_pedido c, varko_fin.representante r"
    " where e.codigo_empresa = :e and e.integracao_lumetra_fornec = f.codigo_fornecedor"
    " and e.codigo_empresa = p.codigo_empresa and e.codigo_empresa = pr.codigo_empresa"
    " and pr.sequencial_produto = pro.sequencial_produto and nf.codigo_empresa = e.codigo_empresa"
    " and nf.id_nota_fiscal = ns.id_nota_fiscal and ns.codigo_cliente = cl.codigo_cliente"
    " and ns.sequencial_categoria_pedido = c.sequencial_categoria_pedido"
    " and ns.sequencial_pedido = pd.sequencial_pedido and pd.codigo_representante = r.codigo_representante"
    " and c.operacao in ('V','B','O') and nf.data_emissao between :d and :d"
    " and nf.id_nota_fiscal = inf.id_nota_fiscal and inf.codigo_produto = pro.codigo_produto"
    " and nf.situacao in ('A','C')"
    " group by case when nf.situacao = 'C' then 'C' when c.operacao = 'O' then 'T' else c.operacao end"
    " union all"
    " select 'DV', count(*)"
    " from varko_fis.empresa e, varko_mat.fornecedor f, varko_ven.parametros p, varko_ven.produto_lumetra pr,"
    " varko_ven.produto pro, varko_nfe.nota_fiscal nf, varko_nfe.item_nota inf, varko_mat.nota_entrada ne,"
    " varko_ven.boletim_ocorrencia_dev bo, varko_ven.pedido pd, varko_fin.cliente c,"
    " varko_mat.categoria_nota_entrada ct, varko_fin.representante r"
    " where e.codigo_empresa = :e and e.integracao_lumetra_fornec = f.codigo_fornecedor"
    " and e.codigo_empresa = p.codigo_empresa and e.codigo_empresa = pr.codigo_empresa"
    " and pr.sequencial_produto = pro.sequencial_produto and nf.codigo_empresa = e.codigo_empresa"
    " and nf.id_nota_fiscal = ne.id_nota_fiscal and ne.codigo_cliente = c.codigo_cliente"
    " and ne.sequencial_categoria_entrada = ct.sequencial_categoria_entrada"
    " and bo.sequencial_nota_entrada = ne.sequencial_nota_entrada and bo.sequencial_pedido = pd.sequencial_pedido"
    " and pd.codigo_representante = r.codigo_representante and nf.data_emissao between :d and :d"
    " and nf.id_nota_fiscal = inf.id_nota_fiscal and inf.codigo_produto = pro.codigo_produto"
    " and nf.situacao = 'A'";

// The product registry's and the stock position's row sources for company :e.
constexpr char kProductRegistry[] =
    "select count(*) from varko_ven.produto_lumetra p, varko_fis.empresa e, varko_ven.produto pr,"
    " varko_mat.material m, varko_mat.familia fm, varko_mat.unidade_medida un, varko_mat.fornecedor f"
    " where p.codigo_empresa = e.codigo_empresa and p.sequencial_produto = pr.sequencial_produto"
    " and e.integracao_lumetra_fornec = f.codigo_fornecedor and pr.codigo_material = m.codigo_material"
    " and m.codigo_familia = fm.codigo_familia and un.codigo_unidade_medida = pr.codigo_unidade_medida"
    " and e.codigo_empresa = :e";
// This counts the company's enabled products that have a product row, provided the company has its
// supplier and a parameters row. No balance is read, so products without stock are counted too.
constexpr char kStockPosition[] =
    "select count(*) from varko_fis.empresa e, varko_mat.fornecedor f, varko_ven.parametros p,"
    " varko_ven.produto_lumetra pr, varko_ven.produto pro"
    " where e.codigo_empresa = :e and e.integracao_lumetra_fornec = f.codigo_fornecedor"
    " and e.codigo_empresa = p.codigo_empresa and e.codigo_empresa = pr.codigo_empresa"
    " and pr.sequencial_produto = pro.sequencial_produto";

// One database is created and loaded for the whole suite, dated at kToday. Each test opens its own
// owner session on it.
class Demo : public testing::Test {
 protected:
  // The folder is a heap object because suite-level state lives in static members; deleting it in
  // TearDownTestSuite removes the database. Loading with kToday makes "yesterday" in the demo data
  // the same day the queries bind for :d.
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    db_ = folder_->path("demo.db");
    createDatabase(db_);
    loadDemo(db_, kToday);
  }
  static void TearDownTestSuite() { delete folder_; }

  void SetUp() override { session_ = oradb::Session::openAsOwner(db_); }

  // Runs `sql` with :e the company and :d yesterday; the rows' first column
  // as text (or number) against the second as a count.
  std::map<std::string, long long> countsBy(const std::string& sql, int company) {
    // Rows with the same first-column text are added together. The sales branch gives no row for a
    // type that has no items, while the returns branch's ungrouped count(*) always gives a 'DV'
    // row, even when its count is 0.
    auto query = session_->prepare(sql);
    bind(*query, company);
    query->execute();
    std::map<std::string, long long> counts;
    while (query->next()) counts[query->value(0).text] += query->value(1).integer;
    return counts;
  }
  // Only the integer member is read, so the first column is expected to come back as a whole
  // number; no row gives 0.
  long long countFor(const std::string& sql, int company) {
    auto query = session_->prepare(sql);
    bind(*query, company);
    query->execute();
    return query->next() ? query->value(0).integer : 0;
  }
  // Only the names the statement actually uses are bound. Each of :d's two uses in "between :d and
  // :d" takes the same value, so only emission dates equal to it match.
  static void bind(oradb::Statement& query, int company) {
    for (const std::string& name : query.parameterNames()) {
      if (name == "e") query.bind(name, oradb::Value::ofInteger(company));
      // 2025-03-15 as a Julian day minus one gives 2025-03-14, the day before kToday.
      if (name == "d") query.bind(name, oradb::Value::ofDate(rtl::toJulianDay(kToday) - 1));
    }
  }

  // A fixed date keeps the expected days stable: yesterday is 2025-03-14 and the day before is
  // 2025-03-13.
  static inline const rtl::DateTime kToday = rtl::makeDate(2025, 3, 15);
  static inline test::TempFolder* folder_ = nullptr;
  static inline std::string db_;
  std::unique_ptr<oradb::Session> session_;
};

// Only companies 1 and 2 must show all five types: sales V and B, O operations mapped to T,
// cancelled invoices as C, and returns as DV.
TEST_F(Demo, YesterdayHasEveryTransactionTypeInTheEnabledCompanies) {
  for (int company : {1, 2}) {
    const std::map<std::string, long long> types = countsBy(kSellOutTypes, company);
    // A missing type counts as 0 rather than being added to the map.
    for (const char* type : {"V", "B", "T", "C", "DV"})
      EXPECT_GT(types.count(type) ? types.at(type) : 0, 0) << "company " << company << " type " << type;
  }
}

TEST_F(Demo, EveryCompanyHasDetailsInEveryExtract) {
  // All three companies are checked here, unlike the type test above.
  for (int company : {1, 2, 3}) {
    EXPECT_GT(countFor(kProductRegistry, company), 0) << company;
    EXPECT_GT(countFor(kStockPosition, company), 0) << company;
    long long sellOut = 0;
    // The types are summed because the 'DV' row is always present, even at zero. Only the total
    // shows whether any item was found.
    for (const auto& [type, n] : countsBy(kSellOutTypes, company)) sellOut += n;
    EXPECT_GT(sellOut, 0) << company;
    // Each company code appears exactly once in the company table.
    EXPECT_EQ(countFor("select count(*) from varko_fis.empresa where codigo_empresa = :e", company), 1);
  }
}

// Each case is a count that must be above zero, showing the demo holds at least one row for that
// rule; the rule's text is printed on failure.
TEST_F(Demo, HoldsTheRowsThatShowEachRule) {
  struct Case {
    const char* rule;
    const char* sql;
  };
  // Two cases encode their rule in the count. Distinct person types minus 1 is above zero only
  // when both kinds exist. The return-invoice case needs both representatives 7 and 15 among the
  // reports of one invoice.
  const Case cases[] = {
      {"a company in the export with its integration switch off",
       "select count(*) from varko_fis.empresa e where utiliza_integracao_lumetra <> 1"
       " and exists (select 1 from varko_ven.produto_lumetra pn where pn.codigo_empresa = e.codigo_empresa)"},
      {"an inactive enabled product", "select count(*) from varko_ven.produto_lumetra where integracao_ativa <> 1"},
      {"an enabled product whose family is missing",
       "select count(*) from varko_ven.produto_lumetra pl, varko_ven.produto p, varko_mat.material m"
       " where pl.sequencial_produto = p.sequencial_produto and p.codigo_material = m.codigo_material"
       " and not exists (select 1 from varko_mat.familia fm where fm.codigo_familia = m.codigo_familia)"},
      {"an enabled product of company 1 without an EAN-13 or 14-digit code for it",
       "select count(*) from varko_ven.produto_lumetra pl where pl.codigo_empresa = 1 and not exists"
       " (select 1 from varko_ven.produto_ean pe where pe.sequencial_produto = pl.sequencial_produto"
       " and pe.codigo_empresa = 1 and pe.padrao in ('13','14'))"},
      {"EAN-14 codes", "select count(*) from varko_ven.produto_ean where padrao = '14'"},
      {"codes of another standard", "select count(*) from varko_ven.produto_ean where padrao not in ('13','14')"},
      {"a description longer than 60", "select count(*) from varko_ven.produto where length(descricao) > 60"},
      // 2025-03-13 is the day before yesterday (kToday - 2).
      {"a negative stock the day before yesterday",
       "select count(*) from varko_ven.produto_lumetra pl, varko_ven.produto p where pl.codigo_empresa = 1"
       " and pl.sequencial_produto = p.sequencial_produto and varko_mat.estoque_atual_almoxarifado("
       "p.codigo_material, 10, to_date('2025-03-13','YYYY-MM-DD')) < 0"},
      {"no stock the day before yesterday",
       "select count(*) from varko_ven.produto_lumetra pl, varko_ven.produto p where pl.codigo_empresa = 1"
       " and pl.sequencial_produto = p.sequencial_produto and varko_mat.estoque_atual_almoxarifado("
       "p.codigo_material, 10, to_date('2025-03-13','YYYY-MM-DD')) is null"},
      {"natural persons and legal entities",
       "select count(distinct tipo_pessoa) - 1 from varko_fin.cliente"},
      {"a contact with \";\" and a line break",
       "select count(*) from varko_fin.cliente where instr(contato, ';') > 0 and instr(contato, chr(10)) > 0"},
      {"an address with \";\" and \":\"",
       "select count(*) from varko_fin.cliente where instr(endereco, ';') > 0 and instr(endereco, ':') > 0"},
      {"a return invoice with reports for representatives 15 and 7",
       "select count(*) from varko_mat.nota_entrada ne where (select count(distinct pd.codigo_representante)"
       " from varko_ven.boletim_ocorrencia_dev bo, varko_ven.pedido pd"
       " where bo.sequencial_nota_entrada = ne.sequencial_nota_entrada"
       " and bo.sequencial_pedido = pd.sequencial_pedido and pd.codigo_representante in (7, 15)) = 2"},
      {"an order category with another operation",
       "select count(*) from varko_mat.nota_saida ns, varko_ven.categoria_pedido c"
       " where ns.sequencial_categoria_pedido = c.sequencial_categoria_pedido and c.operacao not in ('V','B','O')"},
      {"an invoice neither valid nor cancelled",
       "select count(*) from varko_nfe.nota_fiscal where situacao not in ('A','C')"},
  };
  // test::count accepts both integer and real results.
  for (const Case& c : cases) EXPECT_GT(test::count(*session_, c.sql), 0) << c.rule;
}

// Each company's export path is exactly what companyFolder gives for its code and the database
// path, and that folder exists.
TEST_F(Demo, CompanyFoldersAreCreatedBesideTheDatabase) {
  auto query = session_->prepare("select codigo_empresa, integracao_lumetra_caminho from varko_fis.empresa");
  query->execute();
  int companies = 0;
  while (query->next()) {
    ++companies;
    const std::string folder = query->value(1).text;
    EXPECT_EQ(folder, companyFolder(db_, static_cast<int>(query->value(0).integer)));
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  }
  // The demo holds exactly three companies.
  EXPECT_EQ(companies, 3);
  // Company 2 maps to "out/02/" under the database's folder, with the code in two digits and a
  // trailing slash.
  EXPECT_EQ(companyFolder(db_, 2), (folder_->root() / "out" / "02").string() + "/");
}

}  // namespace
}  // namespace erp
