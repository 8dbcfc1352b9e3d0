// Synthetic data sets: the shape asked for, the same rows for the same seed,
// and the demo's kinds of rows in the mix.

#include <gtest/gtest.h>

#include <filesystem>

#include "erp/schema.h"
#include "erp_test_support.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numtext.h"

namespace erp {
namespace {

using test::count;

const rtl::DateTime kToday = rtl::makeDate(2025, 3, 15);

SynthShape smallShape(std::uint64_t seed) {
  SynthShape shape;
  shape.companies = 4;
  shape.products = 60;
  shape.customers = 40;
  shape.itemsPerDay = 150;
  shape.days = 6;
  shape.seed = seed;
  return shape;
}

// A fingerprint of the movements: counts and sums over the invoices.
std::string fingerprint(const std::string& db) {
  auto session = oradb::Session::openAsOwner(db);
  auto query = session->prepare(
      "select count(*), sum(inf.quantidade), sum(inf.total_item), sum(nf.numero_documento),"
      " sum(length(inf.codigo_produto) * inf.id_item_nota), sum(nf.data_emissao - trunc(nf.data_emissao))"
      " from varko_nfe.item_nota inf, varko_nfe.nota_fiscal nf where inf.id_nota_fiscal = nf.id_nota_fiscal");
  query->execute();
  query->next();
  std::string text;
  for (int i = 0; i < query->columnCount(); ++i) {
    const oradb::Value v = query->value(i);
    text += (v.kind == oradb::Value::Kind::Integer ? std::to_string(v.integer) : rtl::numtext::general(v.real, 15)) + " ";
  }
  return text;
}

std::string synthesize(const test::TempFolder& folder, const std::string& name, std::uint64_t seed) {
  const std::string db = folder.path(name);
  createDatabase(db);
  loadSynthetic(db, smallShape(seed), kToday);
  return db;
}

TEST(Synth, SameSeedSameRowsOtherSeedOtherRows) {
  test::TempFolder folder;
  const std::string a = fingerprint(synthesize(folder, "a.db", 7));
  EXPECT_EQ(a, fingerprint(synthesize(folder, "b.db", 7)));
  EXPECT_NE(a, fingerprint(synthesize(folder, "c.db", 8)));
}

TEST(Synth, HasTheShapeAndEveryKindOfRow) {
  test::TempFolder folder;
  const std::string db = synthesize(folder, "s.db", 1);
  auto session = oradb::Session::openAsOwner(db);
  EXPECT_EQ(count(*session, "select count(*) from varko_nfe.item_nota"), 150 * 6);
  EXPECT_EQ(count(*session, "select count(*) from varko_fis.empresa"), 4);
  EXPECT_EQ(count(*session, "select count(*) from varko_ven.produto"), 60);
  EXPECT_EQ(count(*session, "select count(*) from varko_fin.cliente"), 40);
  EXPECT_EQ(count(*session, "select count(*) from varko_nfe.nota_fiscal where data_emissao < to_date('2025-03-09','YYYY-MM-DD')"
                            " or data_emissao >= to_date('2025-03-15','YYYY-MM-DD')"),
            0);
  struct Case {
    const char* kind;
    const char* sql;
  };
  const Case cases[] = {
      {"a company with its switch off", "select count(*) from varko_fis.empresa where utiliza_integracao_lumetra = 0"},
      {"cancelled invoices", "select count(*) from varko_nfe.nota_fiscal where situacao = 'C'"},
      {"returns with a report", "select count(*) from varko_ven.boletim_ocorrencia_dev"},
      {"natural persons", "select count(*) from varko_fin.cliente where tipo_pessoa = 'F'"},
      {"inactive products", "select count(*) from varko_ven.produto_lumetra where integracao_ativa = 0"},
      {"EAN-14 codes", "select count(*) from varko_ven.produto_ean where padrao = '14'"},
      {"negative balances", "select count(*) from varko_mat.saldo_almoxarifado where quantidade < 0"},
  };
  for (const Case& c : cases) EXPECT_GT(count(*session, c.sql), 0) << c.kind;
  for (const char* operation : {"V", "B", "O", "R"})
    EXPECT_GT(count(*session, std::string("select count(*) from varko_mat.nota_saida ns, varko_ven.categoria_pedido c"
                                          " where ns.sequencial_categoria_pedido = c.sequencial_categoria_pedido"
                                          " and c.operacao = '") + operation + "'"),
              0)
        << operation;
  for (int company = 1; company <= 4; ++company)
    EXPECT_TRUE(std::filesystem::is_directory(companyFolder(db, company))) << company;
}

TEST(Synth, RefusesAShapeOutsideItsColumns) {
  test::TempFolder folder;
  const std::string db = folder.path("bad.db");
  createDatabase(db);
  SynthShape shape = smallShape(1);
  shape.companies = 10000;  // codigo_empresa is NUMBER(4)
  EXPECT_THROW(loadSynthetic(db, shape, kToday), rtl::Exception);
}

}  // namespace
}  // namespace erp
