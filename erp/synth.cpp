// Synthetic data sets for the benchmark: the demo's kinds of rows in a
// realistic mix, at any size, the same for the same shape, seed and day.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "erp/loader.h"
#include "erp/schema.h"
#include "platform/rtl/exceptions.h"

namespace erp {
namespace {

constexpr int kFamilies = 20;
constexpr int kMissingFamily = 99;  // a few materials point to no family

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 <= result < n
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // True with a probability of `percent` in a hundred.
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

template <typename... Args>
std::string textf(const char* pattern, Args... args) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// Registry numbers and postal codes made from a number, punctuated as usual.
std::string cnpj(std::int64_t n, int branch) {
  return textf("%02d.%03d.%03d/%04d-%02d", int(n / 1000000 % 100), int(n / 1000 % 1000), int(n % 1000), branch,
               int(n % 97));
}
std::string cpf(std::int64_t n) {
  return textf("%03d.%03d.%03d-%02d", int(n / 1000000 % 1000), int(n / 1000 % 1000), int(n % 1000), int(n % 89));
}
std::string cep(std::int64_t n) { return textf("%05d-%03d", int(1000 + n % 98000), int(n % 1000)); }

const char* const kFamilyNames[] = {"Tintas imobiliárias", "Esmaltes", "Vernizes", "Complementos",
                                    "Acessórios", "Solventes", "Texturas", "Impermeabilizantes"};
const char* const kStates[] = {"SP", "RJ", "MG", "PR", "SC", "RS", "BA", "GO"};
const char* const kCities[] = {"São Paulo", "Rio de Janeiro", "Belo Horizonte", "Curitiba",
                               "Florianópolis", "Porto Alegre", "Salvador", "Goiânia"};

struct Order {
  std::int64_t order;
  int customer;
};

class SynthLoader {
 public:
  SynthLoader(Loader& loader, const std::string& dbPath, const SynthShape& shape, double today)
      : loader_(loader), movements_(loader), dbPath_(dbPath), shape_(shape), today_(today), random_(shape.seed),
        enabled_(shape.companies + 1), orders_(shape.companies + 1) {}

  void load() {
    registries();
    products();
    customers();
    for (int n = shape_.days; n >= 1; --n) dailyInvoices(n);
  }

 private:
  double daysAgo(int n) const { return today_ - n; }
  int representatives() const { return 20 + shape_.customers / 500; }

  void registries() {
    insertCommonRegistries(loader_);
    // Every fourth company has its integration switch off.
    for (int c = 1; c <= shape_.companies; ++c) {
      const int place = c % 8;
      loader_.insert("varko_fis.empresa",
                     {num(c), txt(cnpj(12345678, c)), txt(textf("Distribuidora Sintética %d Ltda", c)),
                      txt(kStates[place]), txt(kCities[place]), txt("Centro"), txt(cep(c * 7919)),
                      num(c % 4 == 0 ? 0 : 1), num(kManufacturer), txt(makeCompanyFolder(dbPath_, c))});
      loader_.insert("varko_ven.parametros", {num(c), num(10 * c)});
    }
    for (int r = 1; r <= representatives(); ++r)
      loader_.insert("varko_fin.representante", {num(r), txt(textf("Representante %d", r))});
    for (int f = 1; f <= kFamilies; ++f)
      loader_.insert("varko_mat.familia", {num(f), txt(textf("%s %d", kFamilyNames[f % 8], f))});
  }

  // Products with their material; each company enables about four in five,
  // a few of them inactive, with bar codes and weekly stock balances.
  void products() {
    prices_.push_back(0);
    for (int p = 1; p <= shape_.products; ++p) {
      const int family = random_.chance(1) ? kMissingFamily : 1 + p % kFamilies;
      loader_.insert("varko_mat.material", {num(100000 + p), num(family), day(daysAgo(30 + random_.below(2000)))});
      loader_.insert("varko_ven.produto", {num(p), txt(productCode(p)),
                                           txt(textf("Produto sintético %d %s", p, kFamilyNames[p % 8])),
                                           num(100000 + p), num(1 + p % 4)});
      prices_.push_back((500 + random_.below(50000)) / 100.0);
      for (int c = 1; c <= shape_.companies; ++c)
        if (random_.chance(80)) enable(c, p);
    }
  }

  static std::string productCode(int p) { return textf("SY%06d", p); }

  void enable(int company, int p) {
    enabled_[company].push_back(p);
    loader_.insert("varko_ven.produto_lumetra", {num(company), num(p), num(random_.chance(5) ? 0 : 1)});
    const std::string ean13 = withCheckDigit(textf("789%09d", p));
    const int kind = random_.below(100);
    if (kind < 87) ean(p, company, "13", ean13);
    if (kind >= 85 && kind < 95) ean(p, company, "14", withCheckDigit("1" + ean13.substr(0, 12)));
    if (random_.chance(3)) ean(p, company, "12", ean13.substr(1));
    for (int n = shape_.days; n >= 0; n -= 7)
      loader_.insert("varko_mat.saldo_almoxarifado",
                     {num(100000 + p), num(10 * company), day(daysAgo(n)),
                      dec(random_.chance(3) ? -1 - random_.below(20) : random_.below(5000) / 4.0)});
  }

  void ean(int p, int company, const char* padrao, const std::string& code) {
    loader_.insert("varko_ven.produto_ean", {num(p), num(company), txt(padrao), txt(code)});
  }

  // Three in five legal entities; a few contacts with ";" and line breaks,
  // a few addresses with ";" and ":", a few without address.
  void customers() {
    for (int c = 1; c <= shape_.customers; ++c) {
      const bool person = random_.chance(40);
      const int place = random_.below(8);
      const int kind = random_.below(100);
      const std::string street = kind < 2 ? "" : kind < 4 ? textf("Rua %d; bloco B: sala 3", c) : textf("Rua %d", c);
      const std::string contact = kind >= 96 ? textf("Contato %d; compras\nramal %d", c, c % 100) : textf("Contato %d", c);
      loader_.insert("varko_fin.cliente",
                     {num(c), txt(person ? cpf(std::int64_t{c} * 7907) : cnpj(std::int64_t{c} * 7907, 1)),
                      txt(textf(person ? "Cliente Pessoa %d" : "Cliente Empresa %d Ltda", c)),
                      txt(textf("Loja %d", c)), txt(person ? "F" : "J"), txt(kStates[place]), txt(kCities[place]),
                      txt(textf("Bairro %d", c % 50)), txt(street), txt(street.empty() ? "" : std::to_string(c % 2000)),
                      day(daysAgo(random_.below(3000))), txt(contact)});
      ceps_.push_back(cep(std::int64_t{c} * 104729));
    }
  }

  // One day's invoices until the day's items are issued: sales, bonuses,
  // transfers, cancellations, returns and shipments for repair.
  void dailyInvoices(int n) {
    int items = 0;
    while (items < shape_.itemsPerDay) {
      const int company = 1 + random_.below(shape_.companies);
      const int customer = 1 + random_.below(shape_.customers);
      const int lines = std::min(1 + random_.below(5), shape_.itemsPerDay - items);
      items += lines;
      const int kind = random_.below(100);
      if (kind < 8 && !orders_[company].empty()) {
        salesReturn(company, n, lines);
        continue;
      }
      const int category = kind < 78 ? kSale : kind < 86 ? kBonus : kind < 94 ? kTransfer : kRepair;
      const int cfop = category == kSale ? kCfopSale : category == kBonus ? kCfopBonus
                       : category == kTransfer ? kCfopTransfer : kCfopRepair;
      const char situacao = random_.chance(4) ? 'C' : 'A';
      const int invoicedDaysAgo = random_.chance(9) ? n + 1 : n;
      const std::int64_t order = movements_.sale(
          {invoice(company, n, situacao, ceps_[customer - 1], lines, cfop), customer, category,
           1 + random_.below(representatives()),
           random_.chance(1) ? std::nullopt : std::optional<double>(daysAgo(invoicedDaysAgo))});
      if (category == kSale) orders_[company].push_back({order, customer});
    }
  }

  // Goods of an earlier sale of the company come back; one return in ten
  // names a second order.
  void salesReturn(int company, int n, int lines) {
    const std::vector<Order>& orders = orders_[company];
    const Order& sold = orders[random_.below(static_cast<int>(orders.size()))];
    std::vector<std::int64_t> reports = {sold.order};
    if (random_.chance(10)) reports.push_back(orders[random_.below(static_cast<int>(orders.size()))].order);
    movements_.salesReturn({invoice(company, n, 'A', ceps_[sold.customer - 1], lines, kCfopReturn), sold.customer, kSalesReturn,
                            reports});
  }

  Invoice invoice(int company, int n, char situacao, const std::string& cepDest, int lines, int cfop) {
    Invoice invoice{company, daysAgo(n), situacao, cepDest, {}};
    if (random_.chance(2)) invoice.issued += random_.below(24 * 60) / (24.0 * 60.0);
    const std::vector<int>& enabled = enabled_[company];
    for (int i = 0; i < lines; ++i) {
      const int p = !enabled.empty() && random_.chance(95)
                        ? enabled[random_.below(static_cast<int>(enabled.size()))]
                        : 1 + random_.below(shape_.products);
      const double quantity = random_.chance(10) ? (1 + random_.below(40)) / 4.0 : 1 + random_.below(24);
      const double total = static_cast<double>(static_cast<std::int64_t>(quantity * prices_[p] * 1000)) / 1000;
      invoice.items.push_back({productCode(p), quantity, total, cfop});
    }
    return invoice;
  }

  Loader& loader_;
  Movements movements_;
  const std::string& dbPath_;
  const SynthShape& shape_;
  double today_;
  Random random_;
  std::vector<double> prices_;                // by product
  std::vector<std::string> ceps_;             // by customer - 1
  std::vector<std::vector<int>> enabled_;     // by company: enabled products
  std::vector<std::vector<Order>> orders_;    // by company: sales orders so far
};

void validate(const SynthShape& shape) {
  const auto require = [](bool ok, const char* what) {
    if (!ok) throw rtl::Exception(std::string("synthetic data: ") + what);
  };
  require(shape.companies >= 1 && shape.companies <= 9999, "--companies must be from 1 to 9999");
  require(shape.products >= 1 && shape.products <= 999999, "--products must be from 1 to 999999");
  require(shape.customers >= 1, "--customers must be at least 1");
  require(shape.itemsPerDay >= 0, "--items-per-day must not be negative");
  require(shape.days >= 1 && shape.days <= 3650, "--days must be from 1 to 3650");
}

}  // namespace

void loadSynthetic(const std::string& path, const SynthShape& shape, rtl::DateTime today) {
  validate(shape);
  const double todayJulian = rtl::toJulianDay(rtl::dateOf(today));
  loadInOneTransaction(path, [&](Loader& loader) { SynthLoader(loader, path, shape, todayJulian).load(); });
}

}  // namespace erp
