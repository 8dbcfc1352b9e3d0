// The demo data set: a paint distributor with three branches that sells the
// line of one manufacturer. Small enough to read, and made so that every rule
// of every extract has a row that shows it; the movements cover the 40 days
// before the day the demo is loaded, and its yesterday has every kind.

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "erp/loader.h"
#include "erp/schema.h"

namespace erp {
namespace {

struct Company {
  int code;
  const char* cgc;
  const char* name;
  const char* uf;
  const char* city;
  const char* district;
  const char* cep;
  int integration;  // utiliza_integracao_lumetra
  int warehouse;    // almoxarifado_padrao
};

// Branch 2's name is longer than the 60 characters the site record keeps;
// branch 3 takes part in the export with its integration switch off.
const Company kCompanies[] = {
    {1, "12.345.678/0001-90", "Atlântida Distribuidora de Tintas Ltda", "SP", "São Paulo",
     "Vila Leopoldina", "05089-000", 1, 10},
    {2, "12.345.678/0002-70", "Atlântida Distribuidora de Tintas e Revestimentos Ltda - Filial Campinas",
     "SP", "Campinas", "Jardim do Trevo", "13030-410", 1, 20},
    {3, "12.345.678/0003-51", "Atlântida Distribuidora de Tintas Ltda - Filial Curitiba", "PR",
     "Curitiba", "Rebouças", "80230-010", 0, 30},
};

struct Product {
  int seq;  // sequencial_produto; its material is 50000 + seq
  const char* code;
  const char* description;
  int family;
  int unit;
  double price;
};

// Family 50 does not exist: product 30 is missing from the product registry
// but still has stock and sales. CR products are another supplier's line,
// enabled for no company. Product 18's description is longer than 60.
const Product kProducts[] = {
    {1, "MV1001", "Tinta acrílica fosca Branco Neve 18 L", 10, 3, 389.90},
    {2, "MV1002", "Tinta acrílica fosca Branco Neve 3,6 L", 10, 2, 98.50},
    {3, "MV1003", "Tinta acrílica semibrilho Gelo 18 L", 10, 3, 429.00},
    {4, "MV1004", "Tinta acrílica semibrilho Gelo 3,6 L", 10, 2, 109.90},
    {5, "MV1005", "Tinta látex PVA Branco 18 L", 10, 3, 219.90},
    {6, "MV1006", "Tinta látex PVA Areia 18 L", 10, 3, 224.90},
    {7, "MV1007", "Textura acrílica rústica Branco 25 kg", 10, 1, 119.99},
    {8, "MV2001", "Esmalte sintético brilhante Preto 3,6 L", 20, 2, 154.90},
    {9, "MV2002", "Esmalte sintético brilhante Vermelho 3,6 L", 20, 2, 162.35},
    {10, "MV2003", "Esmalte sintético acetinado Branco 0,9 L", 20, 1, 48.90},
    {11, "MV2004", "Verniz marítimo brilhante 3,6 L", 20, 2, 139.90},
    {12, "MV2005", "Verniz copal incolor 0,9 L", 20, 1, 39.90},
    {13, "MV2006", "Esmalte base água Cinza Platina 3,6 L", 20, 2, 149.90},
    {14, "MV3001", "Massa corrida PVA 25 kg", 30, 1, 59.90},
    {15, "MV3002", "Massa acrílica 25 kg", 30, 1, 89.90},
    {16, "MV3003", "Selador acrílico pigmentado 18 L", 30, 3, 179.90},
    {17, "MV3004", "Fundo preparador de paredes base água 3,6 L", 30, 2, 69.90},
    {18, "MV3005", "Impermeabilizante acrílico para lajes e telhados com fibras Branco 18 L", 30, 3, 459.90},
    {19, "MV3006", "Solvente aguarrás 0,9 L caixa com 12", 30, 4, 167.40},
    {20, "MV4001", "Rolo de lã 23 cm", 40, 1, 32.90},
    {21, "MV4002", "Trincha 2 polegadas", 40, 1, 12.90},
    {22, "MV4003", "Fita crepe 48 mm x 50 m caixa com 12", 40, 4, 118.80},
    {23, "MV4004", "Bandeja para pintura", 40, 1, 14.90},
    {24, "MV1008", "Tinta piso acrílica Cinza 18 L", 10, 3, 319.90},
    {25, "MV1009", "Tinta acrílica premium fosca Azul Sereno 3,6 L", 10, 2, 129.90},
    {26, "MV1010", "Tinta acrílica premium fosca Verde Oliva 3,6 L", 10, 2, 129.90},
    {27, "CR0001", "Pigmento xadrez Amarelo 250 ml", 30, 1, 9.90},
    {28, "CR0002", "Pigmento xadrez Preto 250 ml", 30, 1, 9.90},
    {29, "MV2007", "Esmalte sintético Tabaco 0,9 L (fora de linha)", 20, 1, 44.90},
    {30, "MV5001", "Kit promocional pintura", 50, 1, 79.90},
};

const Product& product(int seq) { return kProducts[seq - 1]; }

const Product& productOfCode(const std::string& code) {
  for (const Product& p : kProducts)
    if (code == p.code) return p;
  throw std::out_of_range("no demo product " + code);
}

// The products each branch has enabled. Product 29 is enabled but inactive.
struct Enabled {
  int company;
  std::vector<int> active;
  std::vector<int> inactive;
};
const Enabled kEnabled[] = {
    {1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 30},
     {29}},
    {2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26}, {}},
    {3, {1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 15, 16}, {9}},
};

struct Customer {
  int code;
  const char* cgc;
  const char* name;
  const char* trade;
  char tipo;  // 'F' natural person, 'J' legal entity
  const char* uf;
  const char* city;
  const char* district;
  const char* street;
  const char* number;
  int registeredDaysAgo;
  const char* contact;
  const char* cep;  // where invoices to the customer go (nota_fiscal.cep_dest)
};

// Customer 2's contact holds ";" and a line break, customer 3's address ";"
// and ":", customer 7 has no address, customer 8's contact is only blanks and
// ";", customer 5's name is longer than 60. Customers 10 and 11 are branches
// receiving transfers.
const Customer kCustomers[] = {
    {1, "45.987.321/0001-10", "Casa das Tintas Paulista Ltda", "Casa das Tintas", 'J', "SP", "São Paulo",
     "Mooca", "Rua da Mooca", "1520", 900, "Marcos (compras)", "03103-002"},
    {2, "08.765.432/0001-55", "Depósito de Materiais de Construção Bom Jesus Ltda", "Depósito Bom Jesus",
     'J', "SP", "Campinas", "Cambuí", "Avenida Norte-Sul", "301", 700, "Sr. João; compras\nramal 22",
     "13025-320"},
    {3, "123.456.789-09", "José Aparecido da Silva", "José Pintor", 'F', "SP", "Osasco", "Centro",
     "Rua Antônio Agu; casa 2: fundos", "77", 400, "José", "06013-000"},
    {4, "987.654.321-00", "Maria Helena Nogueira", "", 'F', "SP", "São Paulo", "Tatuapé",
     "Rua Tuiuti", "2210", 120, "", "03307-005"},
    {5, "27.111.222/0001-33", "Construtora Horizonte Engenharia e Empreendimentos Imobiliários S.A.",
     "Horizonte Engenharia", 'J', "SP", "São Paulo", "Itaim Bibi", "Rua Joaquim Floriano", "466", 1500,
     "Eng. Patrícia Lopes - suprimentos", "04534-002"},
    {6, "11.222.333/0001-81", "Tintas & Cia Comércio Varejista Ltda", "Tintas & Cia", 'J', "PR",
     "Curitiba", "Água Verde", "Avenida República Argentina", "1800", 600, "Cláudia", "80240-210"},
    {7, "555.666.777-88", "Ricardo Tavares", "", 'F', "SP", "Guarulhos", "Centro", "", "", 30, "",
     "07010-000"},
    {8, "19.876.543/0001-02", "Home Center Jundiaí Ltda", "Home Center", 'J', "SP", "Jundiaí",
     "Anhangabaú", "Avenida Jundiaí", "1000", 800, "  ;  ", "13208-050"},
    {9, "33.000.111/0001-44", "Loja do Pintor Campinas Ltda", "Loja do Pintor", 'J', "SP", "Campinas",
     "Taquaral", "Avenida Heitor Penteado", "95", 300, "Rafael: gerente", "13087-000"},
    {10, "12.345.678/0002-70", "Atlântida Distribuidora de Tintas Ltda - Filial Campinas", "Atlântida Campinas",
     'J', "SP", "Campinas", "Jardim do Trevo", "Rua Abolição", "1900", 2000, "Almoxarifado", "13030-410"},
    {11, "12.345.678/0001-90", "Atlântida Distribuidora de Tintas Ltda", "Atlântida Matriz", 'J', "SP",
     "São Paulo", "Vila Leopoldina", "Avenida Mofarrej", "840", 2000, "Almoxarifado", "05089-000"},
    {12, "66.777.888/0001-99", "Pinturas Rápidas Serviços Ltda", "Pinturas Rápidas", 'J', "PR", "Curitiba",
     "Portão", "Rua João Bettega", "512", 200, "Sônia", "81070-000"},
};

const Customer& customer(int code) { return kCustomers[code - 1]; }

// Representative 22's name makes "22-<name>" longer than 60.
struct Representative {
  int code;
  const char* name;
};
const Representative kRepresentatives[] = {
    {7, "Carlos Menezes"},
    {15, "Ana Paula Ribeiro"},
    {22, "Roberto Lima Representações Comerciais e Consultoria em Vendas Ltda"},
    {31, "Fernanda Costa"},
};

// Who buys from each branch, who sells for it, and where its transfers go.
struct Branch {
  int company;
  std::vector<int> customers;
  std::vector<int> representatives;
  int transferTo;
};
const Branch kBranches[] = {
    {1, {1, 3, 4, 5, 7, 8}, {7, 15, 22}, 10},
    {2, {2, 9, 4, 8}, {15, 31}, 11},
    {3, {6, 12}, {31}, 11},
};

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

Item item(int seq, double quantity, int cfop, double discount = 0.0) {
  const Product& p = product(seq);
  return {p.code, quantity, round4(quantity * p.price * (1.0 - discount)), cfop};
}

class DemoLoader {
 public:
  DemoLoader(Loader& loader, const std::string& dbPath, double today)
      : loader_(loader), movements_(loader), dbPath_(dbPath), today_(today) {}

  void load() {
    registries();
    products();
    stock();
    for (int daysAgo = 40; daysAgo >= 1; --daysAgo)
      for (const Branch& branch : kBranches) dailyMovements(branch, daysAgo);
    yesterdaysSpecialCases();
  }

 private:
  double daysAgo(int n) const { return today_ - n; }

  void registries() {
    insertCommonRegistries(loader_);
    for (const Company& c : kCompanies) {
      loader_.insert("varko_fis.empresa",
                     {num(c.code), txt(c.cgc), txt(c.name), txt(c.uf), txt(c.city), txt(c.district),
                      txt(c.cep), num(c.integration), num(kManufacturer),
                      txt(makeCompanyFolder(dbPath_, c.code))});
      loader_.insert("varko_ven.parametros", {num(c.code), num(c.warehouse)});
    }
    for (const Customer& c : kCustomers)
      loader_.insert("varko_fin.cliente",
                     {num(c.code), txt(c.cgc), txt(c.name), txt(c.trade), txt(std::string(1, c.tipo)),
                      txt(c.uf), txt(c.city), txt(c.district), txt(c.street), txt(c.number),
                      day(daysAgo(c.registeredDaysAgo)), txt(c.contact)});
    for (const Representative& r : kRepresentatives)
      loader_.insert("varko_fin.representante", {num(r.code), txt(r.name)});
  }

  void products() {
    const std::map<int, const char*> families = {
        {10, "Tintas imobiliárias"}, {20, "Esmaltes e vernizes"}, {30, "Complementos"}, {40, "Acessórios de pintura"}};
    for (const auto& [code, name] : families) loader_.insert("varko_mat.familia", {num(code), txt(name)});

    for (const Product& p : kProducts) {
      loader_.insert("varko_mat.material", {num(50000 + p.seq), num(p.family), day(daysAgo(200 + 23 * p.seq))});
      loader_.insert("varko_ven.produto",
                     {num(p.seq), txt(p.code), txt(p.description), num(50000 + p.seq), num(p.unit)});
    }
    for (const Enabled& e : kEnabled) {
      for (int seq : e.active) enable(e.company, seq, 1);
      for (int seq : e.inactive) enable(e.company, seq, 0);
    }
    // Codes of the other supplier's line, for every branch.
    for (const Company& c : kCompanies)
      for (int seq : {27, 28}) ean(seq, c.code, "13", withCheckDigit("78955550000" + std::to_string(seq - 27)));
  }

  // An enabled product, with its bar codes for that branch: an EAN-13 as a
  // rule. Product 7 has none (its code stands in), product 14 only a 14-digit
  // code, product 1 both kinds, product 20 only a code of another standard,
  // product 21 an EAN-13 registered for branch 2 only.
  void enable(int company, int seq, int active) {
    loader_.insert("varko_ven.produto_lumetra", {num(company), num(seq), num(active)});
    const std::string ean13 = withCheckDigit("7891234" + std::to_string(10000 + seq));
    const std::string ean14 = withCheckDigit("1" + ean13.substr(0, 12));
    switch (seq) {
      case 7:
        break;
      case 14:
        ean(seq, company, "14", ean14);
        break;
      case 1:
        ean(seq, company, "13", ean13);
        ean(seq, company, "14", ean14);
        break;
      case 20:
        ean(seq, company, "12", "0" + ean13.substr(2, 11));
        break;
      case 21:
        if (company == 2) ean(seq, company, "13", ean13);
        break;
      default:
        ean(seq, company, "13", ean13);
    }
  }

  void ean(int seq, int company, const char* padrao, const std::string& code) {
    loader_.insert("varko_ven.produto_ean", {num(seq), num(company), txt(padrao), txt(code)});
  }

  // Balances recorded every ten days and on the day before yesterday (the
  // day the unattended run asks for) and today. In branch 1: product 5 is
  // negative and product 2 fractional on the day before yesterday, product 23
  // has no balance, product 22 only one from yesterday on.
  void stock() {
    for (const Enabled& e : kEnabled) {
      const int warehouse = kCompanies[e.company - 1].warehouse;
      std::vector<int> enabled = e.active;
      enabled.insert(enabled.end(), e.inactive.begin(), e.inactive.end());
      for (int seq : enabled) {
        const bool branch1 = e.company == 1;
        if (branch1 && seq == 23) continue;
        if (branch1 && seq == 22) {
          balance(seq, warehouse, 1, 36);
          continue;
        }
        for (int n : {40, 30, 20, 10, 2, 0}) {
          double quantity = (seq * 37 + n * 13 + e.company * 7) % 180;
          if (branch1 && n == 2 && seq == 5) quantity = -4;
          if (branch1 && n == 2 && seq == 2) quantity = 12.5;
          balance(seq, warehouse, n, quantity);
        }
      }
    }
  }

  void balance(int seq, int warehouse, int n, double quantity) {
    loader_.insert("varko_mat.saldo_almoxarifado",
                   {num(50000 + seq), num(warehouse), day(daysAgo(n)), dec(quantity)});
  }

  // A product of the branch's enabled list, chosen by a running counter.
  int pick(const Branch& branch, int k) const {
    const std::vector<int>& active = kEnabled[branch.company - 1].active;
    return active[static_cast<std::size_t>(k) % active.size()];
  }

  Invoice invoiceTo(int company, int customerCode, int n, char situacao, std::vector<Item> items) const {
    return {company, daysAgo(n), situacao, customer(customerCode).cep, std::move(items)};
  }

  // Branches 1 and 2: two sales a day; every third day and yesterday also a
  // bonus, a transfer, a cancelled sale and a return of an earlier sale;
  // weekly and yesterday a shipment for repair (not extracted). Branch 3
  // sells daily and has a return every fifth day and yesterday.
  void dailyMovements(const Branch& b, int n) {
    const int k = 40 - n;  // 0 on the first day
    const bool busyDay = n == 1 || k % 3 == 0;
    const auto customerOf = [&](int i) { return b.customers[(k + i) % b.customers.size()]; };
    const auto representativeOf = [&](int i) { return b.representatives[(k + i) % b.representatives.size()]; };

    const int sales = b.company == 3 ? 1 : 2;
    for (int i = 0; i < sales; ++i) {
      std::vector<Item> items;
      for (int j = 0; j <= (k + i) % 3; ++j)
        items.push_back(item(pick(b, k * 5 + i * 3 + j * 7), 1 + (k + j) % 6, kCfopSale, j == 1 ? 0.03 : 0.0));
      const int buyer = customerOf(i);
      const std::int64_t order = movements_.sale(
          {invoiceTo(b.company, buyer, n, 'A', items), buyer, kSale, representativeOf(i), daysAgo(n)});
      lastSales_[b.company] = {order, buyer, items.front().product};
    }
    if (b.company == 3) {
      if (n == 1 || k % 5 == 0) returnOfLastSale(b, n);
      return;
    }
    if (busyDay) {
      const int buyer = customerOf(2);
      movements_.sale({invoiceTo(b.company, buyer, n, 'A', {item(pick(b, k + 1), 1, kCfopBonus)}), buyer, kBonus,
                       representativeOf(1), daysAgo(n)});
      movements_.sale({invoiceTo(b.company, b.transferTo, n, 'A',
                                 {item(pick(b, k + 2), 10, kCfopTransfer), item(pick(b, k + 9), 6, kCfopTransfer)}),
                       b.transferTo, kTransfer, representativeOf(0), daysAgo(n)});
      const int canceller = customerOf(3);
      movements_.sale({invoiceTo(b.company, canceller, n, 'C', {item(pick(b, k + 4), 3, kCfopSale)}), canceller, kSale,
                       representativeOf(2), daysAgo(n)});
      returnOfLastSale(b, n);
    }
    if (n == 1 || k % 7 == 0) {
      const int buyer = customerOf(4);
      movements_.sale({invoiceTo(b.company, buyer, n, 'A', {item(pick(b, k + 6), 1, kCfopRepair)}), buyer, kRepair,
                       representativeOf(0), daysAgo(n)});
    }
  }

  // One unit of the first item of the branch's last sale comes back.
  void returnOfLastSale(const Branch& b, int n) {
    const LastSale& last = lastSales_.at(b.company);
    const Product& p = productOfCode(last.product);
    movements_.salesReturn({invoiceTo(b.company, last.customer, n, 'A', {item(p.seq, 1, kCfopReturn)}),
                            last.customer, kSalesReturn, {last.order}});
  }

  // Yesterday in branch 1, each case of the sell-out's rules once.
  void yesterdaysSpecialCases() {
    const int n = 1;
    // A return whose invoice has two return reports, for orders of
    // representatives 15 and 7 (the record carries "7-...", the greater
    // text), and two identical items (one record).
    const std::int64_t order15 = movements_.sale(
        {invoiceTo(1, 1, 5, 'A', {item(1, 4, kCfopSale)}), 1, kSale, 15, daysAgo(5)});
    const std::int64_t order7 = movements_.sale(
        {invoiceTo(1, 1, 5, 'A', {item(8, 6, kCfopSale)}), 1, kSale, 7, daysAgo(5)});
    movements_.salesReturn({invoiceTo(1, 1, n, 'A', {item(1, 1, kCfopReturn), item(1, 1, kCfopReturn),
                                                     item(8, 2, kCfopReturn)}),
                            1, kSalesReturn, {order15, order7}});
    // Quantity 2.5 and a total of 10.999 (cut to 1099 cents), beside an item
    // of a product no branch has enabled (left out).
    movements_.sale({invoiceTo(1, 4, n, 'A', {{"MV4003", 2.5, 10.999, kCfopSale}, item(27, 3, kCfopSale)}), 4,
                     kSale, 7, daysAgo(n)});
    // Issued yesterday, invoiced on the order the day before.
    movements_.sale({invoiceTo(1, 5, n, 'A', {item(18, 8, kCfopSale, 0.05)}), 5, kSale, 22, daysAgo(2)});
    // An order without invoicing date: empty date, listed last.
    movements_.sale({invoiceTo(1, 3, n, 'A', {item(30, 1, kCfopSale)}), 3, kSale, 15, std::nullopt});
    // Issued yesterday at 15:30: outside a period that ends yesterday.
    Invoice late = invoiceTo(1, 7, n, 'A', {item(10, 2, kCfopSale)});
    late.issued += 15.5 / 24.0;
    movements_.sale({late, 7, kSale, 7, daysAgo(n)});
    // An invoice in a state other than valid or cancelled: not extracted.
    movements_.sale({invoiceTo(1, 8, n, 'I', {item(11, 1, kCfopSale)}), 8, kSale, 7, daysAgo(n)});
    // A delivery to another postal code: a second points-of-sale record.
    Invoice elsewhere = invoiceTo(1, 1, n, 'A', {item(16, 2, kCfopSale)});
    elsewhere.cepDest = "03164-100";
    movements_.sale({elsewhere, 1, kSale, 15, daysAgo(n)});
    // A cancelled return invoice: not extracted.
    movements_.salesReturn(
        {invoiceTo(1, 4, n, 'C', {item(2, 1, kCfopReturn)}), 4, kSalesReturn, {lastSales_.at(1).order}});
  }

  Loader& loader_;
  Movements movements_;
  const std::string& dbPath_;
  double today_;
  struct LastSale {
    std::int64_t order;
    int customer;
    std::string product;
  };
  std::map<int, LastSale> lastSales_;  // by company
};

}  // namespace

void loadDemo(const std::string& path, rtl::DateTime today) {
  const double todayJulian = rtl::toJulianDay(rtl::dateOf(today));
  loadInOneTransaction(path, [&](Loader& loader) { DemoLoader(loader, path, todayJulian).load(); });
}

}  // namespace erp
