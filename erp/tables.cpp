#include "erp/tables.h"

#include <stdexcept>

namespace erp {
namespace {

std::string joined(const std::vector<std::string>& items, const std::string& prefix = "") {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += prefix + item;
  }
  return text;
}

std::vector<std::string> columnNames(const Table& table) {
  std::vector<std::string> names;
  for (const Column& column : table.columns) names.push_back(column.name);
  return names;
}

}  // namespace

const std::vector<Table>& tables() {
  static const std::vector<Table> all = {
      {"varko_fis.empresa",
       {{"codigo_empresa", "NUMBER(4)"},
        {"cgc", "VARCHAR2(18)"},
        {"razao_social", "VARCHAR2(100)"},
        {"uf", "CHAR(2)"},
        {"cidade", "VARCHAR2(100)"},
        {"bairro", "VARCHAR2(100)"},
        {"cep", "VARCHAR2(10)"},
        {"utiliza_integracao_lumetra", "NUMBER(1)"},
        {"integracao_lumetra_fornec", "NUMBER(8)"},
        {"integracao_lumetra_caminho", "VARCHAR2(255)"}},
       {"codigo_empresa"}},
      {"varko_mat.fornecedor",
       {{"codigo_fornecedor", "NUMBER(8)"}, {"cgc", "VARCHAR2(18)"}, {"razao_social", "VARCHAR2(100)"}},
       {"codigo_fornecedor"}},
      {"varko_mat.material",
       {{"codigo_material", "NUMBER(10)"}, {"codigo_familia", "NUMBER(6)"}, {"data_alteracao", "DATE"}},
       {"codigo_material"}},
      {"varko_mat.familia",
       {{"codigo_familia", "NUMBER(6)"}, {"nome", "VARCHAR2(100)"}},
       {"codigo_familia"}},
      {"varko_mat.unidade_medida",
       {{"codigo_unidade_medida", "NUMBER(4)"}, {"descricao", "VARCHAR2(60)"}},
       {"codigo_unidade_medida"}},
      {"varko_mat.nota_saida",
       {{"id_nota_fiscal", "NUMBER(12)"},
        {"codigo_cliente", "NUMBER(10)"},
        {"sequencial_categoria_pedido", "NUMBER(6)"},
        {"sequencial_pedido", "NUMBER(12)"}},
       {"id_nota_fiscal"}},
      {"varko_mat.nota_entrada",
       {{"sequencial_nota_entrada", "NUMBER(12)"},
        {"id_nota_fiscal", "NUMBER(12)"},
        {"codigo_cliente", "NUMBER(10)"},
        {"sequencial_categoria_entrada", "NUMBER(6)"}},
       {"sequencial_nota_entrada"}},
      {"varko_mat.categoria_nota_entrada",
       {{"sequencial_categoria_entrada", "NUMBER(6)"}, {"descricao", "VARCHAR2(60)"}},
       {"sequencial_categoria_entrada"}},
      {"varko_mat.saldo_almoxarifado",
       {{"codigo_material", "NUMBER(10)"},
        {"almoxarifado", "NUMBER(6)"},
        {"data_saldo", "DATE"},
        {"quantidade", "NUMBER(15,4)"}},
       {"codigo_material", "almoxarifado", "data_saldo"}},
      {"varko_ven.produto",
       {{"sequencial_produto", "NUMBER(10)"},
        {"codigo_produto", "VARCHAR2(20)"},
        {"descricao", "VARCHAR2(120)"},
        {"codigo_material", "NUMBER(10)"},
        {"codigo_unidade_medida", "NUMBER(4)"}},
       {"sequencial_produto"}},
      {"varko_ven.produto_lumetra",
       {{"codigo_empresa", "NUMBER(4)"}, {"sequencial_produto", "NUMBER(10)"}, {"integracao_ativa", "NUMBER(1)"}},
       {"codigo_empresa", "sequencial_produto"}},
      {"varko_ven.produto_ean",
       {{"sequencial_produto", "NUMBER(10)"},
        {"codigo_empresa", "NUMBER(4)"},
        {"padrao", "VARCHAR2(2)"},
        {"codigo_ean", "VARCHAR2(14)"}},
       {}},
      {"varko_ven.parametros",
       {{"codigo_empresa", "NUMBER(4)"}, {"almoxarifado_padrao", "NUMBER(6)"}},
       {"codigo_empresa"}},
      {"varko_ven.pedido",
       {{"sequencial_pedido", "NUMBER(12)"}, {"codigo_representante", "NUMBER(6)"}, {"data_faturamento", "DATE"}},
       {"sequencial_pedido"}},
      {"varko_ven.categoria_pedido",
       {{"sequencial_categoria_pedido", "NUMBER(6)"}, {"operacao", "CHAR(1)"}, {"descricao", "VARCHAR2(60)"}},
       {"sequencial_categoria_pedido"}},
      {"varko_ven.boletim_ocorrencia_dev",
       {{"sequencial_boletim", "NUMBER(12)"},
        {"sequencial_nota_entrada", "NUMBER(12)"},
        {"sequencial_pedido", "NUMBER(12)"}},
       {"sequencial_boletim"}},
      {"varko_ven.historico_lumetra",
       {{"id_historico_lumetra", "NUMBER(12)"},
        {"data_integracao", "DATE"},
        {"codigo_empresa", "NUMBER(4)"},
        {"data_inicial", "DATE"},
        {"data_final", "DATE"},
        {"automatico", "NUMBER(1)"},
        {"caminho_arquivos", "VARCHAR2(255)"},
        {"mensagem_integracao", "VARCHAR2(4000)"}},
       {"id_historico_lumetra"}},
      {"varko_nfe.nota_fiscal",
       {{"id_nota_fiscal", "NUMBER(12)"},
        {"codigo_empresa", "NUMBER(4)"},
        {"numero_documento", "NUMBER(9)"},
        {"data_emissao", "DATE"},
        {"situacao", "CHAR(1)"},
        {"cep_dest", "VARCHAR2(10)"}},
       {"id_nota_fiscal"}},
      {"varko_nfe.item_nota",
       {{"id_item_nota", "NUMBER(12)"},
        {"id_nota_fiscal", "NUMBER(12)"},
        {"codigo_produto", "VARCHAR2(20)"},
        {"quantidade", "NUMBER(15,4)"},
        {"total_item", "NUMBER(15,4)"},
        {"cfop", "NUMBER(4)"}},
       {"id_item_nota"}},
      {"varko_fin.cliente",
       {{"codigo_cliente", "NUMBER(10)"},
        {"cgc", "VARCHAR2(18)"},
        {"razao_social", "VARCHAR2(100)"},
        {"nome_fantazia", "VARCHAR2(100)"},
        {"tipo_pessoa", "CHAR(1)"},
        {"uf", "CHAR(2)"},
        {"cidade", "VARCHAR2(100)"},
        {"bairro", "VARCHAR2(100)"},
        {"endereco", "VARCHAR2(200)"},
        {"numero", "VARCHAR2(10)"},
        {"data_cadastro", "DATE"},
        {"contato", "VARCHAR2(200)"}},
       {"codigo_cliente"}},
      {"varko_fin.representante",
       {{"codigo_representante", "NUMBER(6)"}, {"razao_social", "VARCHAR2(100)"}},
       {"codigo_representante"}},
      {"varko.config_varko",
       {{"id_config", "NUMBER(4)"}, {"nome_empresa_licenciada", "VARCHAR2(100)"}},
       {"id_config"}},
  };
  return all;
}

const Table& table(std::string_view name) {
  for (const Table& t : tables())
    if (t.name == name) return t;
  throw std::out_of_range("no ERP table " + std::string(name));
}

// Beyond the keys: what the export's queries probe, so that each of them
// runs from the period's invoices outwards and costs one index step per row.
// (nota_saida is found by id_nota_fiscal through its key.)
const std::vector<Index>& indexes() {
  static const std::vector<Index> all = {
      {"varko_nfe.ix_nota_fiscal_empresa_data", "varko_nfe.nota_fiscal", {"codigo_empresa", "data_emissao"}},
      {"varko_nfe.ix_item_nota_nota", "varko_nfe.item_nota", {"id_nota_fiscal"}},
      {"varko_ven.ix_produto_codigo", "varko_ven.produto", {"codigo_produto"}},
      {"varko_ven.ix_produto_ean_produto", "varko_ven.produto_ean", {"sequencial_produto", "codigo_empresa"}},
      {"varko_mat.ix_nota_entrada_nota", "varko_mat.nota_entrada", {"id_nota_fiscal"}},
      {"varko_ven.ix_boletim_nota_entrada", "varko_ven.boletim_ocorrencia_dev", {"sequencial_nota_entrada"}},
  };
  return all;
}

std::string createTableSql(const Table& table) {
  std::string sql = "CREATE TABLE " + table.name + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += table.columns[i].name + " " + table.columns[i].type;
  }
  if (!table.key.empty()) sql += ", PRIMARY KEY (" + joined(table.key) + ")";
  return sql + ")";
}

std::string createIndexSql(const Index& index) {
  return "CREATE INDEX " + index.name + " ON " + index.table + " (" + joined(index.columns) + ")";
}

std::string insertSql(const Table& table) {
  const std::vector<std::string> names = columnNames(table);
  return "INSERT INTO " + table.name + " (" + joined(names) + ") VALUES (" + joined(names, ":") + ")";
}

}  // namespace erp
