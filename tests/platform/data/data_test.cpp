#include <gtest/gtest.h>

#include "platform/data/data.h"
#include "platform/data/oracle_types.h"

namespace {

std::vector<std::string> names(const data::Query& q) {
  std::vector<std::string> out;
  for (const data::Param& p : const_cast<data::Query&>(q).params()) out.push_back(p.name());
  return out;
}

TEST(QueryParameters, FoundInTheTextWithoutRegardToCase) {
  data::Query q;
  q.setSql({"select ':not' x, \":nor\" -- :comment",
            "  from t /* :neither */ where a = :Data_inicial and b = :data_inicial",
            "   and c = :codigo_empresa and d = decode(:CODIGO_EMPRESA, 0, 1, 2) and e::int = 1"});
  EXPECT_EQ(names(q), (std::vector<std::string>{"Data_inicial", "codigo_empresa"}));
  q.param("DATA_INICIAL").setFloat(1);
  // Values of names still present survive a change of the text.
  q.setSqlText("select :data_inicial from dual\r\nwhere :novo = 1");
  EXPECT_EQ(q.param("data_inicial").value(), rtl::Value::real64(1));
  EXPECT_TRUE(q.param("NOVO").value().isNull());
  EXPECT_THROW(q.param("codigo_empresa"), rtl::DatabaseError);
  EXPECT_EQ(q.sqlText(), "select :data_inicial from dual\r\nwhere :novo = 1\r\n");
  // PL/SQL assignment is not a parameter.
  q.setSqlText("BEGIN x := :v; END;");
  EXPECT_EQ(names(q), (std::vector<std::string>{"v"}));
}

TEST(MapRules, DeclaredOracleTypesBecomeValueKinds) {
  using K = rtl::ValueKind;
  const std::pair<const char*, K> cases[] = {
      {"NUMBER(1)", K::Int8},          {"NUMBER(2)", K::Int8},        {"NUMBER(4)", K::Int16},
      {"NUMBER(8)", K::Int32},         {"NUMBER(9)", K::Fixed4},      {"NUMBER(18)", K::Fixed4},
      {"NUMBER(12,2)", K::Fixed4},     {"NUMBER(15,4)", K::Fixed4},   {"NUMBER(12,5)", K::Double},
      {"NUMBER(20,2)", K::Double},     {"NUMBER(20)", K::WideDecimal}, {"NUMBER", K::Double},
      {"INTEGER", K::Double},          {"FLOAT", K::Double},          {"BINARY_DOUBLE", K::Double},
      {"DATE", K::Timestamp},          {"VARCHAR2(100)", K::Text},    {"CHAR(2)", K::Text},
      {"TIMESTAMP(6)", K::Timestamp},  {"INTERVAL DAY(2) TO SECOND(6)", K::Text},
      {"INTERVAL YEAR(2) TO MONTH", K::Text},
  };
  for (const auto& [type, kind] : cases)
    EXPECT_EQ(data::deliveredKind(data::describeOracleColumn("C", type), data::compactOracleMapRules()), kind) << type;
}

TEST(MapRules, DeliveryOfDriverValues) {
  const data::ColumnDescription fixedChar = data::describeOracleColumn("UF", "CHAR(4)");
  data::DriverValue v;
  v.kind = data::DriverValue::Kind::Text;
  v.text = "SP  ";
  EXPECT_EQ(data::deliver(fixedChar, rtl::ValueKind::Text, v), rtl::Value::string("SP"));
  v.kind = data::DriverValue::Kind::Real;
  v.real = 10.99;
  EXPECT_EQ(data::deliver({}, rtl::ValueKind::Fixed4, v), rtl::Value::fixed4(109900));
  // A column the driver cannot describe: a number is a double, text is text.
  EXPECT_EQ(data::deliver({}, data::deliveredKind({}, data::compactOracleMapRules()), v), rtl::Value::real64(10.99));
  v.kind = data::DriverValue::Kind::Null;
  EXPECT_TRUE(data::deliver(fixedChar, rtl::ValueKind::Text, v).isNull());
}

TEST(Connections, ParametersAndDrivers) {
  data::Connection c;
  c.params().set("DEFAULT COMPANY", "1");
  c.params().set("default company", "2");
  EXPECT_EQ(c.params().items().size(), 1u);
  EXPECT_EQ(c.params().value("Default Company"), "2");
  c.setDriverId("Nope");
  EXPECT_THROW(c.open(), rtl::DatabaseError);
  EXPECT_FALSE(c.connected());
}

TEST(NamedDatabases, AnUnregisteredNameIsAClearError) {
  try {
    data::database("Data_Base");
    FAIL();
  } catch (const rtl::DatabaseError& e) {
    EXPECT_NE(e.message().find("Data_Base"), std::string::npos);
  }
  data::Connection c;
  data::registerDatabase("Data_Base", &c);
  EXPECT_EQ(&data::database("DATA_BASE"), &c);
  data::unregisterDatabase("Data_Base");
  EXPECT_THROW(data::database("Data_Base"), rtl::DatabaseError);
}

}  // namespace
