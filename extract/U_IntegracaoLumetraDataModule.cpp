#include "extract/U_IntegracaoLumetraDataModule.h"

#include "extract/queries.h"

#include <filesystem>

#include "platform/rtl/console.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numtext.h"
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
  // Showing "company n of N" needs N before the first company.
  const int empresas = OnProgresso ? static_cast<int>(selecao.fetchAll().rows().size()) : 0;
  selecao.open();

  // Each company's outcome goes to its own history row; the closing message
  // names every company that failed, not only the last one.
  falhas_.clear();
  std::int32_t ultima = 0;
  arquivosGravados_.clear();
  int posicao = 0;
  while (!selecao.eof()) {
    const std::int32_t empresa = selecao.fieldByName("codigo_empresa").asInteger();
    const std::string caminho = selecao.fieldByName("integracao_lumetra_caminho").asString();
    // What a run killed while saving left in the folder goes before this
    // run writes there.
    rtl::removeAbandonedNewFiles(caminho);
    ++posicao;
    // The file name of `coluna`, told to whoever shows the progress.
    auto arquivo = [&](const char* coluna) {
      std::string nome = selecao.fieldByName(coluna).asString();
      if (OnProgresso) OnProgresso({posicao, empresas, empresa, nome});
      return nome;
    };
    std::string mensagem;
    try {
      gerar_arquivo_produtos(empresa, caminho, arquivo("nome_arquivo_produtos"));
      gerar_arquivo_cds(empresa, caminho, arquivo("nome_arquivo_cds"));
      gerar_arquivo_estoque(empresa, caminho, arquivo("nome_arquivo_estoque"), data_inicial, data_final);
      gerar_arquivo_vendas(empresa, caminho, arquivo("nome_arquivo_vendas"), data_inicial, data_final);
      gerar_arquivo_clientes(empresa, caminho, arquivo("nome_arquivo_clientes"), data_inicial, data_final);
      if (GerarResumo)
        gerar_arquivo_vendas_resumo(empresa, caminho, arquivo("nome_arquivo_vendas_resumo"), data_inicial,
                                    data_final);
    } catch (const rtl::Exception& e) {
      mensagem = "Erro: " + e.message();
      falhas_.push_back({empresa, mensagem});
    }
    gravar_historico(selecao.fieldByName("codigo_empresa").asFloat(), caminho, data_inicial, data_final,
                     Automatico, mensagem);
    ultima = empresa;
    selecao.next();
  }

  if (Automatico) return;
  if (falhas_.empty()) {
    ui::messageBoxes().information("Arquivos gerados com suceso!");
    return;
  }
  std::string texto = "Erro na geração dos Arquivos Lumetra/Marivela!";
  if (falhas_.size() == 1 && falhas_.front().empresa == ultima) {
    texto += "\r" + falhas_.front().mensagem;
  } else {
    for (const Falha& falha : falhas_) texto += "\rEmpresa " + std::to_string(falha.empresa) + ": " + falha.mensagem;
  }
  ui::messageBoxes().error(texto);
}

void TF_IntegracaoLumetraDataModule::gravar_registros(data::Query& query, rtl::TextFileWriter& file) {
  while (!query.eof()) {
    query.appendRowText(file.line(), ';');
    file.endLine();
    query.next();
  }
}

void TF_IntegracaoLumetraDataModule::reservar_arquivo(std::int32_t codigo_empresa, const std::string& path) {
  // Folders may name one place in several ways ("out/12/", "out//12/"): the
  // key is the absolute, lexically normal path.
  std::error_code error;
  std::filesystem::path key = std::filesystem::absolute(path, error);
  if (error) key = path;
  const auto [at, novo] = arquivosGravados_.emplace(key.lexically_normal().string(), codigo_empresa);
  if (!novo && at->second != codigo_empresa)
    throw rtl::FileCreateError("O arquivo \"" + path + "\" já foi gravado nesta execução pela empresa " +
                               std::to_string(at->second) + " e não será substituído.");
}

void TF_IntegracaoLumetraDataModule::gravar_arquivo(std::int32_t codigo_empresa,
                                                    std::initializer_list<data::Query*> queries,
                                                    const std::string& path) {
  reservar_arquivo(codigo_empresa, path);
  rtl::TextFileWriter file(path);
  auto closeAll = [&] {
    for (data::Query* query : queries) query->close();
  };
  try {
    for (data::Query* query : queries) {
      query->open();
      gravar_registros(*query, file);
    }
  } catch (...) {
    closeAll();
    file.commit();
    throw;
  }
  closeAll();
  file.commit();
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_produtos(std::int32_t codigo_empresa, const std::string& caminho,
                                                            const std::string& nome) {
  bindCompany(Q_Cabecalho, codigo_empresa);
  bindCompany(Q_Produto, codigo_empresa);
  Q_Fim.close();
  gravar_arquivo(codigo_empresa, {&Q_Cabecalho, &Q_Produto, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_cds(std::int32_t codigo_empresa, const std::string& caminho,
                                                       const std::string& nome) {
  bindCompany(Q_Cabecalho, codigo_empresa);
  bindCompany(Q_CDS, codigo_empresa);
  Q_Fim.close();
  gravar_arquivo(codigo_empresa, {&Q_Cabecalho, &Q_CDS, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_estoque(std::int32_t codigo_empresa, const std::string& caminho,
                                                           const std::string& nome, rtl::DateTime data_inicial,
                                                           rtl::DateTime data_final) {
  bindPeriod(Q_CabecalhoMovimento, codigo_empresa, data_inicial, data_final);
  bindCompany(Q_PosicaoEstoque, codigo_empresa);
  Q_PosicaoEstoque.param("data_inicial").setDate(data_inicial);
  Q_Fim.close();
  gravar_arquivo(codigo_empresa, {&Q_CabecalhoMovimento, &Q_PosicaoEstoque, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_vendas(std::int32_t codigo_empresa, const std::string& caminho,
                                                          const std::string& nome, rtl::DateTime data_inicial,
                                                          rtl::DateTime data_final) {
  bindPeriod(Q_CabecalhoMovimento, codigo_empresa, data_inicial, data_final);
  bindPeriod(Q_Vendas, codigo_empresa, data_inicial, data_final);
  Q_Fim.close();
  gravar_arquivo(codigo_empresa, {&Q_CabecalhoMovimento, &Q_Vendas, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_clientes(std::int32_t codigo_empresa, const std::string& caminho,
                                                            const std::string& nome, rtl::DateTime data_inicial,
                                                            rtl::DateTime data_final) {
  bindCompany(Q_Cabecalho, codigo_empresa);
  bindPeriod(Q_Clientes, codigo_empresa, data_inicial, data_final);
  Q_Fim.close();
  gravar_arquivo(codigo_empresa, {&Q_Cabecalho, &Q_Clientes, &Q_Fim}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gerar_arquivo_vendas_resumo(std::int32_t codigo_empresa,
                                                                 const std::string& caminho, const std::string& nome,
                                                                 rtl::DateTime data_inicial,
                                                                 rtl::DateTime data_final) {
  bindPeriod(Q_ResumoVendas, codigo_empresa, data_inicial, data_final);
  gravar_arquivo(codigo_empresa, {&Q_ResumoVendas}, caminho + nome);
}

void TF_IntegracaoLumetraDataModule::gravar_historico(double codigo_empresa, const std::string& caminho,
                                                      rtl::DateTime data_inicial, rtl::DateTime data_final,
                                                      bool Automatico, const std::string& mensagem) {
  // Whatever fails here (the sequence, the insert) costs the company its
  // history row and nothing else: the run goes on, and standard error keeps
  // a line for the operator.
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
  } catch (const std::exception& e) {
    std::string motivo = e.what();
    if (const auto* error = dynamic_cast<const rtl::Exception*>(&e); error != nullptr && !error->cause().empty())
      motivo += " " + error->cause();
    rtl::writeToStandardError(rtl::Severity::Warning, "Histórico da empresa " +
                                                          rtl::numtext::general(codigo_empresa, 15) +
                                                          " não gravado: " + rtl::onOneLine(motivo));
  }
}
