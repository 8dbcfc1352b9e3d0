// The unattended run's catch-up: the days among the last N before yesterday
// that a company missed, oldest first, each as a run of that one day, then
// yesterday for every company.
#include "tests/extract/export_fixture.h"

#include <map>

#include "extract/U_IntegracaoLumetraDataModule.h"
#include "extract/agendamento.h"
#include "platform/rtl/datetime.h"

// A company's day as a failing test names it: "7 on 20240305".
void PrintTo(const DiaDeEmpresa& d, std::ostream* os) {
  *os << d.empresa << " on " << rtl::formatDateTime("yyyymmdd", d.dia);
}

namespace {

namespace fs = std::filesystem;

const rtl::DateTime kOntem = rtl::makeDate(2024, 3, 10);

rtl::DateTime day(int d) { return rtl::makeDate(2024, 3, d); }

class CatchUp : public ExportFixture {
 protected:
  // Companies 7, 8 and 9 take part, each with one product and a sale on
  // every day from 1 to 10 March 2024. Their history over the week before
  // 10 March: 7 lacks the 5th and the 7th; 8 has a failed 6th and an
  // interactive run over the 3rd and 4th; 9 took part from the 8th on and
  // lacks the 9th.
  void SetUp() override {
    ExportFixture::SetUp();
    std::vector<std::string> statements = {
        "insert into varko_mat.fornecedor values (1, '98.765.432/0001-10', 'Marivela Industria')",
        "insert into varko_mat.familia values (10, 'Lâmpadas')",
        "insert into varko_mat.unidade_medida values (1, 'CAIXA')",
        "insert into varko_mat.material values (100, 10, date '2024-01-15')",
        "insert into varko_ven.produto values (1000, 'P1', 'Lâmpada LED 9W', 100, 1)",
        "insert into varko_fin.cliente values (50, '11.222.333/0001-44', 'Mercado Bom Preço', 'Bom Preço', 'J',"
        " 'SP', 'Campinas', 'Cambuí', 'Rua A', '10', date '2020-05-01', 'João')",
        "insert into varko_fin.representante values (15, 'Ana')",
        "insert into varko_ven.categoria_pedido values (1, 'V', 'Venda')",
    };
    int nota = 9000;
    for (int empresa : {7, 8, 9}) {
      const std::string e = std::to_string(empresa);
      statements.push_back("insert into varko_fis.empresa values (" + e + ", '12.345.678/000" + e +
                           "-90', 'Filial " + e + "', 'SP', 'Santos', 'Centro', '11010-000', 1, 1, '" +
                           folder("0" + e) + "')");
      statements.push_back("insert into varko_ven.produto_lumetra values (" + e + ", 1000, 1)");
      statements.push_back("insert into varko_ven.parametros values (" + e + ", 1)");
      for (int d = 1; d <= 10; ++d) {
        const std::string n = std::to_string(++nota), date = "date '2024-03-" + std::string(d < 10 ? "0" : "") +
                                                              std::to_string(d) + "'";
        statements.push_back("insert into varko_ven.pedido values (" + n + ", 15, " + date + ")");
        statements.push_back("insert into varko_nfe.nota_fiscal values (" + n + ", " + e + ", " + n + ", " + date +
                             ", 'A', '01234-000')");
        statements.push_back("insert into varko_nfe.item_nota values (" + n + ", " + n + ", 'P1', " +
                             std::to_string(d) + ", 10, 5102)");
        statements.push_back("insert into varko_mat.nota_saida values (" + n + ", 50, 1, " + n + ")");
      }
    }
    statements.push_back("insert into varko_mat.saldo_almoxarifado values (100, 1, date '2024-03-01', 12.5)");
    sql(statements);
    history(7, "2024-02-20", "2024-02-20");
    for (int d : {3, 4, 6, 8, 9}) history(7, day(d));
    history(8, "2024-03-01", "2024-03-01");
    history(8, "2024-03-03", "2024-03-04", 0);
    history(8, day(5));
    history(8, day(6), "Erro: Cannot create file");
    for (int d : {7, 8, 9}) history(8, day(d));
    history(9, day(8));
  }

  // A history row of an earlier run.
  void history(int empresa, const std::string& from, const std::string& to, int automatico = 1,
               const std::string& mensagem = "") {
    sql({"insert into varko_ven.historico_lumetra values (varko_ven.sq_historico_lumetra.nextval, sysdate, " +
         std::to_string(empresa) + ", date '" + from + "', date '" + to + "', " + std::to_string(automatico) +
         ", 'x', '" + mensagem + "')"});
  }
  void history(int empresa, rtl::DateTime dia, const std::string& mensagem = "") {
    const std::string date = rtl::formatDateTime("yyyy-mm-dd", dia);
    history(empresa, date, date, 1, mensagem);
  }

  // Every file under the companies' folders, by path; the folders emptied.
  std::map<std::string, std::string> takeFiles() {
    std::map<std::string, std::string> files;
    for (const char* company : {"07", "08", "09"})
      for (const auto& entry : fs::directory_iterator(dir_ / company)) {
        files[entry.path().string()] = read(entry.path().string());
        fs::remove(entry.path());
      }
    return files;
  }

  // The history rows written after the row `afterId`, in order of id.
  std::vector<std::string> historySince(int afterId) {
    return query("select codigo_empresa || ';' || to_char(data_inicial, 'YYYYMMDD') || ';' ||"
                 " to_char(data_final, 'YYYYMMDD') || ';' || automatico || ';' || nvl(mensagem_integracao, '-')"
                 " from varko_ven.historico_lumetra where id_historico_lumetra > " +
                 std::to_string(afterId) + " order by id_historico_lumetra");
  }
  int lastId() { return std::stoi(query("select max(id_historico_lumetra) from varko_ven.historico_lumetra")[0]); }

  // The five file names of a company's day in an unattended run.
  std::vector<std::string> namesOf(int empresa, rtl::DateTime dia) {
    std::vector<std::string> names;
    const std::string prefix = (dir_ / ("0" + std::to_string(empresa))).string() + "/0" + std::to_string(empresa) +
                               "_ACC_";
    for (const char* kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
      names.push_back(prefix + kind + "_" + rtl::formatDateTime("yyyymmdd", dia) + ".txt");
    return names;
  }
};

TEST_F(CatchUp, TheMissedDaysComeOldestFirstAndNeverBeforeACompanyTookPart) {
  connect();
  const std::vector<DiaDeEmpresa> expected = {{day(5), 7}, {day(6), 8}, {day(7), 7}, {day(9), 9}};
  EXPECT_EQ(dias_a_recuperar(kOntem, 7), expected);
  EXPECT_EQ(dias_a_recuperar(kOntem, 3), (std::vector<DiaDeEmpresa>{{day(7), 7}, {day(9), 9}}));
  // A year back reaches no further than each company's first history row:
  // 7 took part on 20 February, 8 on 1 March.
  std::vector<DiaDeEmpresa> aYear;
  for (rtl::DateTime d = rtl::makeDate(2024, 2, 21); d <= day(2); d.days += 1) aYear.push_back({d, 7});
  aYear.push_back({day(2), 8});
  aYear.insert(aYear.end(), expected.begin(), expected.end());
  EXPECT_EQ(dias_a_recuperar(kOntem, 366), aYear);
  EXPECT_TRUE(dias_a_recuperar(kOntem, 0).empty());
}

TEST_F(CatchUp, WritesTheMissedDaysAsRunsOfThoseDaysThenYesterday) {
  connect();
  const int before = lastId();
  EXPECT_TRUE(gerar_arquivos_agendados(kOntem, 7).empty());
  const std::map<std::string, std::string> written = takeFiles();
  EXPECT_EQ(historySince(before),
            (std::vector<std::string>{"7;20240305;20240305;1;-", "8;20240306;20240306;1;-", "7;20240307;20240307;1;-",
                                      "9;20240309;20240309;1;-", "7;20240310;20240310;1;-", "8;20240310;20240310;1;-",
                                      "9;20240310;20240310;1;-"}));

  // The same files as runs of each day by hand.
  std::vector<std::string> names;
  for (const DiaDeEmpresa& d : {DiaDeEmpresa{day(5), 7}, {day(6), 8}, {day(7), 7}, {day(9), 9}}) {
    TF_IntegracaoLumetraDataModule module;
    module.gerar_arquivos(d.empresa, d.dia, d.dia, true, false);
    for (const std::string& name : namesOf(d.empresa, d.dia)) names.push_back(name);
  }
  {
    TF_IntegracaoLumetraDataModule module;
    module.gerar_arquivos(0, kOntem, kOntem, true, false);
  }
  for (int empresa : {7, 8, 9})
    for (const std::string& name : namesOf(empresa, kOntem)) names.push_back(name);
  const std::map<std::string, std::string> byHand = takeFiles();
  EXPECT_EQ(written, byHand);
  std::vector<std::string> writtenNames;
  for (const auto& [name, content] : written) writtenNames.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(writtenNames, names);

  // Right after, nothing is missing any more: yesterday alone again.
  const int second = lastId();
  EXPECT_TRUE(gerar_arquivos_agendados(kOntem, 7).empty());
  EXPECT_EQ(historySince(second), (std::vector<std::string>{"7;20240310;20240310;1;-", "8;20240310;20240310;1;-",
                                                            "9;20240310;20240310;1;-"}));
  EXPECT_EQ(takeFiles().size(), 15u);
}

TEST_F(CatchUp, WithoutTheSettingOnlyYesterdayIsWritten) {
  connect();
  const int before = lastId();
  EXPECT_TRUE(gerar_arquivos_agendados(kOntem, 0).empty());
  EXPECT_EQ(historySince(before), (std::vector<std::string>{"7;20240310;20240310;1;-", "8;20240310;20240310;1;-",
                                                            "9;20240310;20240310;1;-"}));
  EXPECT_EQ(takeFiles().size(), 15u);
}

TEST_F(CatchUp, AFailingDayIsRecordedAndTheOtherDaysAreWritten) {
  connect();
  fs::remove_all(dir_ / "07");
  const int before = lastId();
  const std::vector<FalhaDoDia> falhas = gerar_arquivos_agendados(kOntem, 7);
  ASSERT_EQ(falhas.size(), 3u);
  const rtl::DateTime failedDays[] = {day(5), day(7), kOntem};
  for (std::size_t i = 0; i < falhas.size(); ++i) {
    EXPECT_EQ(falhas[i].empresa, 7);
    EXPECT_EQ(falhas[i].dia, failedDays[i]);
    EXPECT_EQ(falhas[i].mensagem.rfind("Erro: Cannot create file", 0), 0u) << falhas[i].mensagem;
  }
  const std::vector<std::string> rows = historySince(before);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].rfind("7;20240305;20240305;1;Erro: Cannot create file", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1], "8;20240306;20240306;1;-");
  EXPECT_EQ(rows[3], "9;20240309;20240309;1;-");
  fs::create_directories(dir_ / "07");
  EXPECT_EQ(takeFiles().size(), 20u) << "8's and 9's missed days and yesterday";
}

}  // namespace
