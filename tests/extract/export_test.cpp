// The export run over a small, readable data set, checked byte for byte.
#include "tests/extract/export_fixture.h"

#include "extract/U_IntegracaoLumetraDataModule.h"
#include "platform/rtl/datetime.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const rtl::DateTime kDay = rtl::makeDate(2024, 3, 5);

class Export : public ExportFixture {
 protected:
  // Company 7 takes part with its switch on; company 123 with its switch off.
  // One product, one sale and one return with two return reports on 5 March 2024.
  void SetUp() override {
    ExportFixture::SetUp();
    f7_ = folder("07");
    f123_ = folder("123");
    sql({
        "insert into varko_fis.empresa values (7, '12.345.678/0001-90', 'Distribuidora Sete', 'SP', 'São Paulo',"
        " 'Centro', '01234-567', 1, 1, '" + f7_ + "')",
        "insert into varko_fis.empresa values (123, '99.888.777/0001-66', 'Filial Cento e Vinte e Tres', 'RJ',"
        " 'Niterói', 'Icaraí', '24220-000', 0, 1, '" + f123_ + "')",
        "insert into varko_mat.fornecedor values (1, '98.765.432/0001-10', 'Marivela Industria')",
        "insert into varko_mat.familia values (10, 'Lâmpadas')",
        "insert into varko_mat.unidade_medida values (1, 'CAIXA')",
        "insert into varko_mat.material values (100, 10, date '2024-01-15')",
        "insert into varko_ven.produto values (1000, 'P1', 'Lâmpada LED 9W', 100, 1)",
        "insert into varko_ven.produto_lumetra values (7, 1000, 1)",
        "insert into varko_ven.produto_lumetra values (123, 1000, 0)",
        "insert into varko_ven.produto_ean values (1000, 7, '13', '7891234567895')",
        "insert into varko_ven.produto_ean values (1000, 7, '12', '000000000012')",
        "insert into varko_ven.parametros values (7, 1)",
        "insert into varko_ven.parametros values (123, 1)",
        "insert into varko_mat.saldo_almoxarifado values (100, 1, date '2024-03-01', 12.5)",
        "insert into varko_fin.cliente values (50, '11.222.333/0001-44', 'Mercado Bom Preço', 'Bom Preço', 'J',"
        " 'SP', 'Campinas', 'Cambuí', 'Rua A; Bloco: 2', '10', date '2020-05-01', ' João;' || chr(10) || 'Silva: ')",
        "insert into varko_fin.representante values (15, 'Ana')",
        "insert into varko_fin.representante values (7, 'Bruno')",
        "insert into varko_ven.categoria_pedido values (1, 'V', 'Venda')",
        "insert into varko_ven.pedido values (500, 15, date '2024-03-05')",
        "insert into varko_ven.pedido values (501, 7, date '2024-02-20')",
        "insert into varko_nfe.nota_fiscal values (9001, 7, 1234, date '2024-03-05', 'A', '01234-000')",
        "insert into varko_nfe.item_nota values (1, 9001, 'P1', 2.5, 10.999, 5102)",
        "insert into varko_mat.nota_saida values (9001, 50, 1, 500)",
        "insert into varko_mat.categoria_nota_entrada values (1, 'Devolução')",
        "insert into varko_nfe.nota_fiscal values (9002, 7, 1300, date '2024-03-05', 'A', '01234-000')",
        "insert into varko_nfe.item_nota values (2, 9002, 'P1', 1, 5, 1202)",
        "insert into varko_mat.nota_entrada values (1, 9002, 50, 1)",
        "insert into varko_ven.boletim_ocorrencia_dev values (1, 1, 500)",
        "insert into varko_ven.boletim_ocorrencia_dev values (2, 1, 501)",
    });
  }

  void run(std::int32_t company, bool automatico = true, bool resumo = true) {
    connect();
    TF_IntegracaoLumetraDataModule module;
    module.gerar_arquivos(company, kDay, kDay, automatico, resumo);
  }

  static std::string today() { return rtl::formatDateTime("yyyymmdd", rtl::today()); }

  std::string f7_, f123_;
};

TEST_F(Export, WritesTheSixFilesOfACompanyByteForByte) {
  run(7);
  const std::string h = "H;12.345.678/0001-90;" + today();
  const std::string hm = "H;12.345.678/0001-90;20240305;20240305";
  EXPECT_EQ(lines(f7_ + "07_ACC_CADPROD_20240305.txt"),
            (Lines{h,
                   "V;98.765.432/0001-10;Marivela Industria;P1;Lâmpada LED 9W;10;Lâmpadas;;;;;E;7891234567895;"
                   "CAIXA;UN;1000;A;20240115",
                   "E"}));
  EXPECT_EQ(lines(f7_ + "07_ACC_CADSITE_20240305.txt"),
            (Lines{h, "V;12345678000190;Distribuidora Sete;SP;São Paulo;Centro;01234567;A", "E"}));
  EXPECT_EQ(lines(f7_ + "07_ACC_POSESTQ_20240305.txt"),
            (Lines{hm, "V;12345678000190;98765432000110;7891234567895;;;12500;H;20240305", "E"}));
  EXPECT_EQ(lines(f7_ + "07_ACC_SELLOUT_20240305.txt"),
            (Lines{hm,
                   "V;12345678000190;98765432000110;7891234567895;;;2500;1099;BRL;1234;20240305;V;5102;2;"
                   "11222333000144;Mercado Bom Preço;01234-000;;15-Ana;;",
                   "V;12345678000190;98765432000110;7891234567895;;;1000;500;BRL;1300;20240305;DV;1202;2;"
                   "11222333000144;Mercado Bom Preço;01234-000;;7-Bruno;;",
                   "E"}));
  EXPECT_EQ(lines(f7_ + "07_ACC_PDVS_20240305.txt"),
            (Lines{h,
                   "V;11222333000144;Mercado Bom Preço;Bom Preço;BRA;;SP;Campinas;Cambuí;Rua A Bloco 2 10;;;"
                   "7-Bruno;20200501;01234000;JoãoSilva;A",
                   "E"}));
  const Lines resumo = lines(f7_ + "07_ACC_SELLOUTALL_20240305.txt");
  ASSERT_EQ(resumo.size(), 3u);
  EXPECT_EQ(resumo[0], "Operação;Quantidade;Valor");
  EXPECT_EQ(Lines(resumo.begin() + 1, resumo.end()) == (Lines{"Vendas;2500;1099", "Devoluções;1000;500"}) ||
                Lines(resumo.begin() + 1, resumo.end()) == (Lines{"Devoluções;1000;500", "Vendas;2500;1099"}),
            true);
}

TEST_F(Export, ACompanyWithItsSwitchOffHasNoHeaderAndStatusI) {
  run(123, true, false);
  const std::string f = f123_ + "12_ACC_";
  EXPECT_EQ(lines(f + "CADSITE_20240305.txt"),
            (Lines{"V;99888777000166;Filial Cento e Vinte e Tres;RJ;Niterói;Icaraí;24220000;I", "E"}));
  EXPECT_EQ(lines(f + "CADPROD_20240305.txt").front().substr(0, 2), "V;");
  EXPECT_EQ(lines(f + "SELLOUT_20240305.txt"), (Lines{"E"}));
  EXPECT_FALSE(fs::exists(f + "SELLOUTALL_20240305.txt"));
}

TEST_F(Export, EveryCompanyInOrderWithItsHistoryRow) {
  run(0, true, false);
  EXPECT_TRUE(fs::exists(f7_ + "07_ACC_PDVS_20240305.txt"));
  EXPECT_TRUE(fs::exists(f123_ + "12_ACC_PDVS_20240305.txt"));
  EXPECT_FALSE(fs::exists(f7_ + "07_ACC_SELLOUTALL_20240305.txt"));
  EXPECT_EQ(query("select codigo_empresa, to_char(data_inicial,'YYYYMMDD'), to_char(data_final,'YYYYMMDD'),"
                  " automatico, caminho_arquivos, nvl(mensagem_integracao,'-')"
                  " from varko_ven.historico_lumetra order by id_historico_lumetra"),
            (Lines{"7;20240305;20240305;1;" + f7_ + ";-", "123;20240305;20240305;1;" + f123_ + ";-"}));
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(Export, AFailingWriterStopsOnlyItsCompany) {
  // A folder where the stock file should go: its file cannot be created.
  fs::create_directories(f7_ + "07_ACC_POSESTQ_20240305.txt");
  run(0, false, true);
  EXPECT_EQ(lines(f7_ + "07_ACC_CADSITE_20240305.txt").size(), 3u);
  EXPECT_FALSE(fs::exists(f7_ + "07_ACC_SELLOUT_20240305.txt"));
  EXPECT_FALSE(fs::exists(f7_ + "07_ACC_SELLOUTALL_20240305.txt"));
  EXPECT_TRUE(fs::exists(f123_ + "12_ACC_SELLOUTALL_20240305.txt"));
  const Lines history = query("select codigo_empresa, mensagem_integracao from varko_ven.historico_lumetra"
                              " order by codigo_empresa");
  ASSERT_EQ(history.size(), 2u);
  const std::string failure = "Erro: Cannot create file \"" + f7_ + "07_ACC_POSESTQ_20240305.txt\".";
  EXPECT_EQ(history[0].rfind("7;" + failure, 0), 0u) << history[0];
  EXPECT_EQ(history[1], "123;");
  // The last company succeeded, the first did not: the closing message is
  // the error, naming the company that failed.
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].kind, ui::ScriptedMessageBoxes::Kind::Error);
  EXPECT_EQ(boxes_.shown()[0].text.rfind("Erro na geração dos Arquivos Lumetra/Marivela!\rEmpresa 7: " + failure, 0), 0u)
      << boxes_.shown()[0].text;
}

TEST_F(Export, EveryFailedCompanyIsInTheClosingMessage) {
  sql({"update varko_fis.empresa set integracao_lumetra_caminho = '" + (dir_ / "missing").string() + "/'"});
  run(0, false, false);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  const std::string& text = boxes_.shown()[0].text;
  const std::string missing = "Erro: Cannot create file \"" + (dir_ / "missing").string();
  EXPECT_EQ(text.rfind("Erro na geração dos Arquivos Lumetra/Marivela!\rEmpresa 7: " + missing + "/07_ACC_CADPROD_", 0),
            0u)
      << text;
  EXPECT_NE(text.find("\rEmpresa 123: " + missing + "/12_ACC_CADPROD_"), std::string::npos) << text;
}

TEST_F(Export, ACompanyNeverReplacesAFileAnotherCompanyWroteInTheSameRun) {
  // Company 12 shares company 123's folder; both codes give names "12_ACC_".
  sql({"insert into varko_fis.empresa values (12, '55.444.333/0001-22', 'Filial Doze', 'SP', 'Santos', 'Centro',"
       " '11010-000', 1, 1, '" + f123_ + "')",
       "insert into varko_ven.produto_lumetra values (12, 1000, 1)",
       "insert into varko_ven.parametros values (12, 1)"});
  run(0, false, false);
  // Company 12's files are whole and its own.
  EXPECT_EQ(lines(f123_ + "12_ACC_CADSITE_20240305.txt"),
            (Lines{"H;55.444.333/0001-22;" + today(), "V;55444333000122;Filial Doze;SP;Santos;Centro;11010000;A", "E"}));
  EXPECT_EQ(lines(f123_ + "12_ACC_SELLOUT_20240305.txt").front(), "H;55.444.333/0001-22;20240305;20240305");
  const std::string refusal = "Erro: O arquivo \"" + f123_ + "12_ACC_CADPROD_20240305.txt\" já foi gravado nesta "
                              "execução pela empresa 12 e não será substituído.";
  EXPECT_EQ(query("select codigo_empresa, nvl(mensagem_integracao, '-') from varko_ven.historico_lumetra"
                  " order by codigo_empresa"),
            (Lines{"7;-", "12;-", "123;" + refusal}));
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Erro na geração dos Arquivos Lumetra/Marivela!\r" + refusal);
}

TEST_F(Export, AHistoryRowThatCannotBeWrittenLeavesALineOnStandardError) {
  sql({"drop table varko_ven.historico_lumetra"});
  ::testing::internal::CaptureStderr();
  run(0, true, false);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Histórico da empresa 7 não gravado: ORA-00942: table or view does not exist\n"
            "Histórico da empresa 123 não gravado: ORA-00942: table or view does not exist\n");
  EXPECT_TRUE(fs::exists(f123_ + "12_ACC_PDVS_20240305.txt"));
}

// A run killed while saving (SIGKILL, a power cut) left its new file in the
// company's folder: the next run removes it, and nothing else.
TEST_F(Export, ARunRemovesTheNewFilesAKilledRunLeftInTheFoldersItWrites) {
  const std::string abandoned = f7_ + ".07_ACC_SELLOUT_20240304.txt.6f6537eaaafc.tmp";
  const std::string others[] = {f7_ + ".07_ACC_SELLOUT_20240304.txt.tmp", f7_ + "leia-me.tmp",
                                f7_ + "07_ACC_SELLOUT_20240304.txt"};
  for (const std::string& path : others) std::ofstream(path) << "x";
  std::ofstream(abandoned) << "H;half";
  fs::last_write_time(abandoned, fs::file_time_type::clock::now() - std::chrono::hours(20));
  run(0, true, false);
  EXPECT_FALSE(fs::exists(abandoned));
  for (const std::string& path : others) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(f7_ + "07_ACC_SELLOUT_20240305.txt"));
}

TEST_F(Export, AHistoryRowLostToItsSequenceNamesTheDatabasesCause) {
  sql({"drop sequence varko_ven.sq_historico_lumetra"});
  ::testing::internal::CaptureStderr();
  run(7, true, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Histórico da empresa 7 não gravado: Sequence varko_ven.sq_historico_lumetra não existe! "
            "ORA-02289: sequence does not exist\n");
}

TEST_F(Export, TheHistoryRowWaitsForAnotherProcessesWriteLock) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Another process holds the database's write lock for two seconds.
    sqlite3* db = nullptr;
    sqlite3_open(db_.c_str(), &db);
    const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    (void)!::write(ready[1], locked ? "L" : "F", 1);
    ::sleep(2);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'L') << "the other process could not take the lock";
  run(0, true, false);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(query("select codigo_empresa, nvl(mensagem_integracao, '-') from varko_ven.historico_lumetra"
                  " order by codigo_empresa"),
            (Lines{"7;-", "123;-"}));
}

TEST_F(Export, TheNullPeriodPrintsItsYearWithoutASign) {
  // Both dates of the period dialog emptied: the editor's null date, in the
  // year 18 BC.
  connect();
  TF_IntegracaoLumetraDataModule module;
  module.gerar_arquivos(7, rtl::kNullDate, rtl::kNullDate, true, false);
  EXPECT_EQ(lines(f7_ + "07_ACC_SELLOUT_00180618.txt").front(), "H;12.345.678/0001-90;00180618;00180618");
}

TEST_F(Export, TheLastCompanysFailureIsTheClosingMessage) {
  sql({"update varko_fis.empresa set integracao_lumetra_caminho = '" + (dir_ / "missing").string() +
       "/' where codigo_empresa = 123"});
  run(0, false, false);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].kind, ui::ScriptedMessageBoxes::Kind::Error);
  EXPECT_EQ(boxes_.shown()[0].text.rfind("Erro na geração dos Arquivos Lumetra/Marivela!\rErro: Cannot create file \"" +
                                             (dir_ / "missing").string() + "/12_ACC_CADPROD_20240305.txt\".",
                                         0),
            0u)
      << boxes_.shown()[0].text;
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  const Lines history = query("select mensagem_integracao from varko_ven.historico_lumetra where codigo_empresa = 123");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].rfind("Erro: Cannot create file", 0), 0u) << history[0];
}

TEST_F(Export, AFailingDetailQueryLeavesTheLinesBuiltSoFar) {
  connect();
  sql({"drop table varko_ven.parametros"});
  TF_IntegracaoLumetraDataModule module;
  EXPECT_THROW(module.gerar_arquivo_vendas(7, f7_, "x.txt", kDay, kDay), rtl::Exception);
  EXPECT_EQ(lines(f7_ + "x.txt"), (Lines{"H;12.345.678/0001-90;20240305;20240305"}));
}

TEST_F(Export, ValuesAtTheEdgesOfTheirColumns) {
  // 120 characters, the column's size; its first 60 hold a ";".
  const std::string longText = "Descrição; com ponto e vírgula e mais de sessenta caracteres" + std::string(60, 'x');
  sql({
      "insert into varko_ven.produto values (1001, 'P2', '" + longText + "', 100, 1)",
      "insert into varko_ven.produto_lumetra values (7, 1001, 0)",
      "insert into varko_fin.cliente (codigo_cliente, tipo_pessoa) values (51, 'F')",
      "insert into varko_nfe.nota_fiscal values (9003, 7, 1235, date '2024-03-05', 'A', null)",
      "insert into varko_nfe.item_nota values (3, 9003, 'P2', 99999999999.9999, 0.0015, 5102)",
      "insert into varko_mat.nota_saida values (9003, 51, 1, 500)",
  });
  run(7);
  const Lines cadprod = lines(f7_ + "07_ACC_CADPROD_20240305.txt");
  ASSERT_EQ(cadprod.size(), 4u);
  // Cut to 60 characters (not bytes); the ";" in it adds a field; no EAN:
  // the product code; inactive: "I".
  EXPECT_NE(std::find(cadprod.begin(), cadprod.end(),
                      "V;98.765.432/0001-10;Marivela Industria;P2;Descrição; com ponto e vírgula e mais de sessenta "
                      "caracteres;10;Lâmpadas;;;;;E;P2;CAIXA;UN;1000;I;20240115"),
            cadprod.end());
  const Lines sellout = lines(f7_ + "07_ACC_SELLOUT_20240305.txt");
  ASSERT_EQ(sellout.size(), 5u);
  // The largest quantity its column holds; a value under a cent; a customer
  // with nothing but a key and a kind of person; an invoice without postal code.
  EXPECT_EQ(sellout[2],
            "V;12345678000190;98765432000110;P2;;;99999999999999,9;0;BRL;1235;20240305;V;5102;1;;;;;15-Ana;;");
  const Lines pdvs = lines(f7_ + "07_ACC_PDVS_20240305.txt");
  ASSERT_EQ(pdvs.size(), 4u);
  // Ordered by legal name: the customer without one comes last.
  EXPECT_EQ(pdvs[2], "V;;;;BRA;;;;; ;;;15-Ana;;;;A");
}

TEST_F(Export, NumbersFollowTheRegionalSettingsAndSummaryTheSessions) {
  sql({"update varko_nfe.item_nota set quantidade = 1.2345"});
  for (const char decimal : {',', '.'}) {
    useRegional(decimal);
    run(7);
    const std::string q = std::string("1234") + decimal + "5";
    EXPECT_NE(lines(f7_ + "07_ACC_SELLOUT_20240305.txt")[1].find(";;;" + q + ";1099;BRL;"), std::string::npos) << decimal;
    const Lines resumo = lines(f7_ + "07_ACC_SELLOUTALL_20240305.txt");
    // to_char in the database: the session's decimal character, whatever the
    // regional settings say.
    EXPECT_NE(std::find(resumo.begin(), resumo.end(), "Vendas;1234,5;1099"), resumo.end()) << decimal;
    library_.reset();
  }
}

TEST_F(Export, ReturnsCollapseTheirReportsButSalesKeepEveryItem) {
  sql({
      "insert into varko_nfe.item_nota values (4, 9001, 'P1', 2.5, 10.999, 5102)",
      "insert into varko_nfe.item_nota values (5, 9002, 'P1', 1, 5, 1202)",
  });
  run(7);
  const Lines sellout = lines(f7_ + "07_ACC_SELLOUT_20240305.txt");
  ASSERT_EQ(sellout.size(), 5u);
  EXPECT_EQ(sellout[1], sellout[2]);
  EXPECT_NE(sellout[3].find(";DV;"), std::string::npos);
}

TEST_F(Export, NoTakingPartCompanyWritesNothing) {
  run(55, false, true);
  EXPECT_TRUE(query("select * from varko_ven.historico_lumetra").empty());
  EXPECT_EQ(fs::directory_iterator(f7_), fs::directory_iterator());
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Arquivos gerados com suceso!");
}

}  // namespace
