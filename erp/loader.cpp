#include "erp/loader.h"

#include <filesystem>

#include "erp/routines.h"
#include "erp/schema.h"

namespace erp {

void Loader::insert(std::string_view tableName, const Row& row) {
  auto found = writers_.find(tableName);
  if (found == writers_.end()) {
    const Table& t = table(tableName);
    found = writers_.emplace(t.name, Writer{&t, session_.prepare(insertSql(t))}).first;
  }
  Writer& writer = found->second;
  const std::vector<Column>& columns = writer.table->columns;
  for (std::size_t i = 0; i < columns.size(); ++i) writer.statement->bind(columns[i].name, row.at(i));
  writer.statement->execute();
}

std::int64_t Movements::invoice(const Invoice& invoice) {
  const std::int64_t id = ++lastInvoice_;
  auto [document, inserted] = lastDocument_.try_emplace(invoice.company, 1000 * invoice.company);
  loader_.insert("varko_nfe.nota_fiscal",
                 {num(id), num(invoice.company), num(++document->second), day(invoice.issued),
                  txt(std::string(1, invoice.situacao)), txt(invoice.cepDest)});
  for (const Item& item : invoice.items)
    loader_.insert("varko_nfe.item_nota", {num(++lastItem_), num(id), txt(item.product),
                                           dec(item.quantity), dec(item.total), num(item.cfop)});
  return id;
}

std::int64_t Movements::sale(const Sale& sale) {
  const std::int64_t order = ++lastOrder_;
  loader_.insert("varko_ven.pedido", {num(order), num(sale.representative),
                                      sale.invoicedOn ? day(*sale.invoicedOn) : kNull});
  const std::int64_t id = invoice(sale.invoice);
  loader_.insert("varko_mat.nota_saida", {num(id), num(sale.customer), num(sale.category), num(order)});
  return order;
}

void Movements::salesReturn(const Return& ret) {
  const std::int64_t id = invoice(ret.invoice);
  const std::int64_t entry = ++lastEntry_;
  loader_.insert("varko_mat.nota_entrada", {num(entry), num(id), num(ret.customer), num(ret.category)});
  for (std::int64_t order : ret.orders)
    loader_.insert("varko_ven.boletim_ocorrencia_dev", {num(++lastReport_), num(entry), num(order)});
}

void insertCommonRegistries(Loader& loader) {
  loader.insert("varko_mat.fornecedor",
                {num(kManufacturer), txt("61.234.567/0001-08"), txt("Marivela Indústria de Tintas S.A.")});
  loader.insert("varko_mat.fornecedor", {num(200), txt("33.444.555/0001-66"), txt("Cromos Pigmentos Ltda")});
  loader.insert("varko_ven.categoria_pedido", {num(kSale), txt("V"), txt("Venda de mercadoria")});
  loader.insert("varko_ven.categoria_pedido", {num(kBonus), txt("B"), txt("Bonificação")});
  loader.insert("varko_ven.categoria_pedido", {num(kTransfer), txt("O"), txt("Transferência entre filiais")});
  loader.insert("varko_ven.categoria_pedido", {num(kRepair), txt("R"), txt("Remessa para conserto")});
  loader.insert("varko_mat.categoria_nota_entrada", {num(kSalesReturn), txt("Devolução de venda")});
  loader.insert("varko_mat.categoria_nota_entrada", {num(kPurchase), txt("Compra para revenda")});
  loader.insert("varko_mat.unidade_medida", {num(1), txt("UNIDADE")});
  loader.insert("varko_mat.unidade_medida", {num(2), txt("GALÃO 3,6 L")});
  loader.insert("varko_mat.unidade_medida", {num(3), txt("LATA 18 L")});
  loader.insert("varko_mat.unidade_medida", {num(4), txt("CAIXA 12 UN")});
}

void loadInOneTransaction(const std::string& path, const std::function<void(Loader&)>& fill) {
  registerRoutines();
  std::unique_ptr<oradb::Session> session = oradb::Session::openAsOwner(path);
  session->begin();
  try {
    Loader loader(*session);
    fill(loader);
    session->commit();
  } catch (...) {
    session->rollback();
    throw;
  }
  session->prepareNative("ANALYZE")->execute();
}

std::string makeCompanyFolder(const std::string& dbPath, int company) {
  const std::string folder = companyFolder(dbPath, company);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string withCheckDigit(const std::string& digits) {
  // GS1: weights 3 and 1 alternate from the rightmost digit, which weighs 3.
  int sum = 0;
  int weight = 3;
  for (auto c = digits.rbegin(); c != digits.rend(); ++c) {
    sum += (*c - '0') * weight;
    weight = 4 - weight;
  }
  return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace erp
