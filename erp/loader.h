// What the demo and the synthetic loaders share: prepared INSERTs per table,
// the shapes of an invoice, a sale and a return, and the one transaction a
// whole data set is loaded in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "erp/tables.h"
#include "platform/oradb/engine.h"

namespace erp {

using Row = std::vector<oradb::Value>;

inline oradb::Value num(std::int64_t v) { return oradb::Value::ofInteger(v); }
inline oradb::Value dec(double v) { return oradb::Value::ofReal(v); }
inline oradb::Value day(double julianDay) { return oradb::Value::ofDate(julianDay); }
// Text; the empty text is null, as in Oracle.
inline oradb::Value txt(std::string_view v) {
  return v.empty() ? oradb::Value::null() : oradb::Value::ofText(std::string(v));
}
inline const oradb::Value kNull{};

// Inserts rows through one prepared statement per table, binding each value
// to its column by name. A row lists the values in the table's column order.
class Loader {
 public:
  explicit Loader(oradb::Session& session) : session_(session) {}
  void insert(std::string_view tableName, const Row& row);

 private:
  struct Writer {
    const Table* table;
    std::unique_ptr<oradb::Statement> statement;
  };
  oradb::Session& session_;
  std::map<std::string, Writer, std::less<>> writers_;
};

// One invoice line.
struct Item {
  std::string product;  // codigo_produto
  double quantity;
  double total;
  int cfop;
};

// A fiscal invoice of a company.
struct Invoice {
  int company;
  double issued;  // data_emissao, Julian day
  char situacao;  // 'A' valid, 'C' cancelled, anything else: neither
  std::string cepDest;
  std::vector<Item> items;
};

// An outgoing invoice with its sales record and its order.
struct Sale {
  Invoice invoice;
  std::int64_t customer;
  int category;  // sequencial_categoria_pedido
  int representative;
  std::optional<double> invoicedOn;  // the order's data_faturamento; none: null
};

// A return: an incoming invoice of the company, its entry record, and one
// return report per order whose goods came back.
struct Return {
  Invoice invoice;
  std::int64_t customer;
  int category;  // sequencial_categoria_entrada
  std::vector<std::int64_t> orders;
};

// Writes sales and returns with running keys and per-company invoice numbers.
class Movements {
 public:
  explicit Movements(Loader& loader) : loader_(loader) {}
  // Returns the order's key (sequencial_pedido).
  std::int64_t sale(const Sale& sale);
  void salesReturn(const Return& ret);

 private:
  std::int64_t invoice(const Invoice& invoice);

  Loader& loader_;
  std::int64_t lastInvoice_ = 0;
  std::int64_t lastOrder_ = 0;
  std::int64_t lastEntry_ = 0;
  std::int64_t lastReport_ = 0;
  std::int64_t lastItem_ = 0;
  std::map<int, std::int64_t> lastDocument_;
};

// The codes both data sets share: the manufacturer's supplier code, the
// order and entry categories, and the invoice items' fiscal operations.
constexpr int kManufacturer = 100;
enum OrderCategory { kSale = 1, kBonus = 2, kTransfer = 3, kRepair = 4 };  // operations V, B, O, R
enum EntryCategory { kSalesReturn = 1, kPurchase = 2 };
enum Cfop { kCfopSale = 5102, kCfopBonus = 5910, kCfopTransfer = 5152, kCfopRepair = 5915, kCfopReturn = 1202 };

// Inserts the rows both data sets share: the manufacturer and a second
// supplier, the order and entry categories, the units of measure.
void insertCommonRegistries(Loader& loader);

// Opens the database as its owner and runs `fill` in one transaction
// (rolled back when it fails), then refreshes the planner's statistics.
void loadInOneTransaction(const std::string& path, const std::function<void(Loader&)>& fill);

// Creates the company's folder (companyFolder of erp/schema.h) and returns it.
std::string makeCompanyFolder(const std::string& dbPath, int company);

// `digits` followed by its GS1 check digit (EAN-13 from 12 digits, the
// 14-digit code from 13).
std::string withCheckDigit(const std::string& digits);

}  // namespace erp
