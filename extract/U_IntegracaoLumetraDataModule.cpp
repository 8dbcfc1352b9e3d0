#include "extract/U_IntegracaoLumetraDataModule.h"

#include "extract/queries.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/messages.h"
#include "session/U_Global_Library.h"

namespace {

void bindCompany(data::Query& query, std::int32_t codigo_empresa) {
  query.close();
  query.param("codigo_empresa").setFloat(codigo_empresa);
}

void bindPeriod(data::Query& query, std::int32_t codigo_empresa, rtl::DateTime data_inicial,
                rtl::DateTime data_final) {
  bindCompany(query, codigo_empresa);
  query.param("data_inicial").setDate(data_inicial);
  query.param("data_final").setDate(data_final);
}

}  // namespace

TF_IntegracaoLumetraDataModule::TF_IntegracaoLumetraDataModule() {
  const std::pair<data::Query*, const std::vector<std::string>*> statements[] = {
      {&Q_Cabecalho, &queries::kCabecalho},
      {&Q_Fim, &queries::kFim},
      {&Q_Produto, &queries::kProduto},
      {&Q_EmpresaSelecionada, &queries::kEmpresaSelecionada},
      {&Q_CDS, &queries::kCDS},
      {&Q_PosicaoEstoque, &queries::kPosicaoEstoque},
      {&Q_CabecalhoMovimento, &queries::kCabecalhoMovimento},
      {&Q_Vendas, &queries::kVendas},
      {&Q_Clientes, &queries::kClientes},
      {&Q_historico, &queries::kHistorico},
      {&Q_ResumoVendas, &queries::kResumoVendas},
  };
  for (const auto& [query, lines] : statements) {
    query->setConnection(&Global_Library->DBXConnection);
    query->setSql(*lines);
  }
}

void TF_IntegracaoLumetraDataModule::gerar_arquivos(std::int32_t codigo_empresa, rtl::DateTime data_inicial,
                                                    rtl::DateTime data_final, bool Automatico,
                                                    bool GerarResumo) {
  data::Query& selecao = Q_EmpresaSelecionada;
  struct CloseOnExit {
    data::Query& query;
    ~CloseOnExit() { query.close(); }
  } closeOnExit{selecao};

  selecao.close();
  selecao.param("codigo_empresa").setFloat(codigo_empresa);
  selecao.param("data_final").setDateTime(data_final);
  selecao.open();

  std::string mensagem;
  while (!selecao.eof()) {
    const std::int32_t empresa = selecao.fieldByName("codigo_empresa").asInteger();
    const std::string caminho = selecao.fieldByName("integracao_lumetra_caminho").asString();
    try {
      gerar_arquivo_produtos(empresa, caminho, selecao.fieldByName("nome_arquivo_produtos").asString());
      gerar_arquivo_cds(empresa, caminho, selecao.fieldByName("nome_arquivo_cds").asString());
      gerar_arquivo_estoque(empresa, caminho, selecao.fieldByName("nome_arquivo_estoque").asString(),
                            data_inicial, data_final);
      gerar_arquivo_vendas(empresa, caminho, selecao.fieldByName("nome_arquivo_vendas").asString(), data_inicial,
                           data_final);
      gerar_arquivo_clientes(empresa, caminho, selecao.fieldByName("nome_arquivo_clientes").asString(),
                             data_inicial, data_final);
      if (GerarResumo)
        gerar_arquivo_vendas_resumo(empresa, caminho, selecao.fieldByName("nome_arquivo_vendas_resumo").asString(),
                                    data_inicial, data_final);
      mensagem.clear();
    } catch (const rtl::Exception& e) {
      mensagem = "Erro: " + e.message();
    }
    gravar_historico(selecao.fieldByName("codigo_empresa").asFloat(), caminho, data_inicial, data_final,
                     Automatico, mensagem);
    selecao.next();
  }

  if (Automatico) return;
  if (mensagem.empty())
    ui::messageBoxes().information("Arquivos gerados com suceso!");
  else
    ui::messageBoxes().error("Erro na geração dos Arquivos Lumetra/Marivela!\r" + mensagem);
}

void TF_IntegracaoLumetraDataModule::gravar_registros(data::Query& query, std::vector<std::string>& lines) {
  const int count = query.fieldCount();
  while (!query.eof()) {
    std::string line;
    for (int i = 0; i < count; ++i) {
      rtl::appendValueText(line, query.field(i).value());
      if (i + 1 < count) line += ';';
    }
    lines.push_back(std::move(line));
    query.next();
  }
}

void TF_IntegracaoLumetraDataModule::gravar_arquivo(std::initializer_list<data::Query*> queries,
                                                    const std::string& path) {
  std::vector<std::string> lines;
  auto closeAll = [&] {
    for (data::Query* query : queries) query->close();
  };
  try {
    for (data::Query* query : queries) {
      query->open();
      gravar_registros(*query, lines);
    }
  } catch (...) {
    closeAll();
    rtl::saveLinesUtf8(lines, path);
    throw;
  }
  closeAll();
  rtl::saveLinesUtf8(lines, path);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_produtos(std::int32_t codigo_empresa, const std::string& caminho,
                                                            const std::string& nome) {
  bindCompany(Q_Cabecalho, codigo_empresa);
  bindCompany(Q_Produto, codigo_empresa);
  Q_Fim.close();
  gravar_arquivo({&Q_Cabecalho, &Q_Produto, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_cds(std::int32_t codigo_empresa, const std::string& caminho,
                                                       const std::string& nome) {
  bindCompany(Q_Cabecalho, codigo_empresa);
  bindCompany(Q_CDS, codigo_empresa);
  Q_Fim.close();
  gravar_arquivo({&Q_Cabecalho, &Q_CDS, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_estoque(std::int32_t codigo_empresa, const std::string& caminho,
                                                           const std::string& nome, rtl::DateTime data_inicial,
                                                           rtl::DateTime data_final) {
  bindPeriod(Q_CabecalhoMovimento, codigo_empresa, data_inicial, data_final);
  bindCompany(Q_PosicaoEstoque, codigo_empresa);
  Q_PosicaoEstoque.param("data_inicial").setDate(data_inicial);
  Q_Fim.close();
  gravar_arquivo({&Q_CabecalhoMovimento, &Q_PosicaoEstoque, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_vendas(std::int32_t codigo_empresa, const std::string& caminho,
                                                          const std::string& nome, rtl::DateTime data_inicial,
                                                          rtl::DateTime data_final) {
  bindPeriod(Q_CabecalhoMovimento, codigo_empresa, data_inicial, data_final);
  bindPeriod(Q_Vendas, codigo_empresa, data_inicial, data_final);
  Q_Fim.close();
  gravar_arquivo({&Q_CabecalhoMovimento, &Q_Vendas, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_clientes(std::int32_t codigo_empresa, const std::string& caminho,
                                                            const std::string& nome, rtl::DateTime data_inicial,
                                                            rtl::DateTime data_final) {
  bindCompany(Q_Cabecalho, codigo_empresa);
  bindPeriod(Q_Clientes, codigo_empresa, data_inicial, data_final);
  Q_Fim.close();
  gravar_arquivo({&Q_Cabecalho, &Q_Clientes, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_vendas_resumo(std::int32_t codigo_empresa,
                                                                 const std::string& caminho, const std::string& nome,
                                                                 rtl::DateTime data_inicial,
                                                                 rtl::DateTime data_final) {
  bindPeriod(Q_ResumoVendas, codigo_empresa, data_inicial, data_final);
  gravar_arquivo({&Q_ResumoVendas}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gravar_historico(double codigo_empresa, const std::string& caminho,
                                                      rtl::DateTime data_inicial, rtl::DateTime data_final,
                                                      bool Automatico, const std::string& mensagem) {
  // Whatever fails here (the sequence, the insert) costs the company its
  // history row and nothing else: the run goes on.
  try {
    Q_historico.close();
    Q_historico.param("id_historico_lumetra").setFloat(GetSequencial("varko_ven.sq_historico_lumetra"));
    Q_historico.param("data_integracao").setDateTime(rtl::now());
    Q_historico.param("codigo_empresa").setFloat(codigo_empresa);
    Q_historico.param("data_inicial").setDateTime(data_inicial);
    Q_historico.param("data_final").setDateTime(data_final);
    Q_historico.param("automatico").setInteger(Automatico ? 1 : 0);
    Q_historico.param("caminho_arquivos").setText(caminho);
    Q_historico.param("mensagem_integracao").setText(mensagem);
    Q_historico.execSql();
  } catch (...) {
  }
}
