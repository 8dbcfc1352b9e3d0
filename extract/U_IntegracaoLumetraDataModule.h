// The extract data module: the named queries of the export run and the run
// itself, gerar_arquivos, which writes each taking-part company's extract
// files and its history row. Lives for one export run; its queries run on
// Global_Library's main connection.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/data/data.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/textfile.h"

class TF_IntegracaoLumetraDataModule {
 public:
  // A company whose files failed in a run, and its history row's message
  // ("Erro: " and the failure's text).
  struct Falha {
    std::int32_t empresa;
    std::string mensagem;
  };

  // Where a run stands: the company being exported, the `empresa`-th of the
  // run's `empresas`, and the name of the file about to be written.
  struct Progresso {
    int empresa;
    int empresas;
    std::int32_t codigo_empresa;
    std::string arquivo;
  };

  TF_IntegracaoLumetraDataModule();

  // Told before each file of gerar_arquivos is written; empty: nobody.
  std::function<void(const Progresso&)> OnProgresso;

  // One export run over the taking-part companies (0: every one of them) in
  // ascending code. With Automatico false it ends with a message box; with
  // GerarResumo true each company also gets its sell-out summary.
  void gerar_arquivos(std::int32_t codigo_empresa, rtl::DateTime data_inicial, rtl::DateTime data_final,
                      bool Automatico, bool GerarResumo);

  // The companies whose files failed in the latest export run, in the order
  // they were processed; empty when every company succeeded.
  const std::vector<Falha>& falhas() const { return falhas_; }

  // Appends one line per remaining row of `query`, fields joined by ";",
  // and leaves the query past its last row.
  void gravar_registros(data::Query& query, rtl::TextFileWriter& file);

  // The six writers. Each saves its file also when it fails, with the lines
  // built so far, and then passes the failure on.
  void gerar_arquivo_produtos(std::int32_t codigo_empresa, const std::string& caminho, const std::string& nome);
  void gerar_arquivo_cds(std::int32_t codigo_empresa, const std::string& caminho, const std::string& nome);
  void gerar_arquivo_estoque(std::int32_t codigo_empresa, const std::string& caminho, const std::string& nome,
                             rtl::DateTime data_inicial, rtl::DateTime data_final);
  void gerar_arquivo_vendas(std::int32_t codigo_empresa, const std::string& caminho, const std::string& nome,
                            rtl::DateTime data_inicial, rtl::DateTime data_final);
  void gerar_arquivo_clientes(std::int32_t codigo_empresa, const std::string& caminho, const std::string& nome,
                              rtl::DateTime data_inicial, rtl::DateTime data_final);
  void gerar_arquivo_vendas_resumo(std::int32_t codigo_empresa, const std::string& caminho,
                                   const std::string& nome, rtl::DateTime data_inicial, rtl::DateTime data_final);

  // The company's integration history row; never fails outward (a failure
  // is one warning on standard error naming the company and the reason,
  // with the database's own message when the reason has one).
  void gravar_historico(double codigo_empresa, const std::string& caminho, rtl::DateTime data_inicial,
                        rtl::DateTime data_final, bool Automatico, const std::string& mensagem);

  data::Query Q_Cabecalho;
  data::Query Q_Fim;
  data::Query Q_Produto;
  data::Query Q_EmpresaSelecionada;
  data::Query Q_CDS;
  data::Query Q_PosicaoEstoque;
  data::Query Q_CabecalhoMovimento;
  data::Query Q_Vendas;
  data::Query Q_Clientes;
  data::Query Q_historico;
  data::Query Q_ResumoVendas;

 private:
  // Claims `path` for the company within this run; fails (without touching
  // the file) when another company of the run has written it already, as
  // two company codes cut to the same two characters in one folder would.
  void reservar_arquivo(std::int32_t codigo_empresa, const std::string& path);
  // Header, detail and trailer into one file; the queries' parameters are
  // bound by the caller.
  void gravar_arquivo(std::int32_t codigo_empresa, std::initializer_list<data::Query*> queries,
                      const std::string& path);

  // The files written in this run, by normalised path, and their company.
  std::map<std::string, std::int32_t> arquivosGravados_;
  std::vector<Falha> falhas_;
};
