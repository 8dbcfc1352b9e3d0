// The statements of the extract data module's named queries, one list of
// lines per query, in the order in which the module declares them.
#pragma once

#include <string>
#include <vector>

namespace queries {

extern const std::vector<std::string> kCabecalho;           // Q_Cabecalho: registry header
extern const std::vector<std::string> kFim;                 // Q_Fim: trailer
extern const std::vector<std::string> kProduto;             // Q_Produto: CADPROD details
extern const std::vector<std::string> kEmpresaSelecionada;  // Q_EmpresaSelecionada: companies and file names
extern const std::vector<std::string> kCDS;                 // Q_CDS: CADSITE details
extern const std::vector<std::string> kPosicaoEstoque;      // Q_PosicaoEstoque: POSESTQ details
extern const std::vector<std::string> kCabecalhoMovimento;  // Q_CabecalhoMovimento: movement header
extern const std::vector<std::string> kVendas;              // Q_Vendas: SELLOUT details
extern const std::vector<std::string> kClientes;            // Q_Clientes: PDVS details
extern const std::vector<std::string> kHistorico;           // Q_historico: one integration history row
extern const std::vector<std::string> kResumoVendas;        // Q_ResumoVendas: SELLOUTALL rows

}  // namespace queries
