#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {

std::vector<Case> casesOf(const Category* begin, const Category* end) {
  std::vector<Case> cases;
  for (const Category* c = begin; c != end; ++c) {
    for (std::size_t i = 0; i < c->rows.size(); ++i) cases.push_back({c, &c->rows[i], i + 1});
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.category->name) + "_" + std::to_string(info.param.index);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.row->sql; }

void Conformance::SetUp() {
  EngineTest::SetUp();
  run("create table s.c (code char(3), name varchar2(3), defaulted char(3) default 'B')");
  run("insert into s.c (code, name) values ('A', 'A')");
  run("create table s.dept (deptno number(2) primary key, dname varchar2(14))");
  for (const char* d : {"10, 'ACCOUNTING'", "20, 'RESEARCH'", "30, 'SALES'", "40, 'OPERATIONS'"}) {
    run(std::string("insert into s.dept values (") + d + ")");
  }
  run("create table s.emp (empno number(4) primary key, ename varchar2(10) not null, deptno number(2), "
      "sal number(7,2), mgr number(4), hired date)");
  for (const char* e : {"1, 'KING', 10, 5000, null, date '1981-11-17'", "2, 'CLARK', 10, 2450, 1, date '1981-06-09'",
                        "3, 'JONES', 20, 2975, 1, date '1981-04-02'", "4, 'SCOTT', 20, 3000, 3, date '1987-04-19'",
                        "5, 'FORD', 20, 3000, 3, date '1981-12-03'", "6, 'ALLEN', 30, 1600, 1, date '1981-02-20'",
                        "7, 'WARD', 30, 1250, 6, date '1981-02-22'", "8, 'MILLER', null, 1300, 2, date '1982-01-23'"}) {
    run(std::string("insert into s.emp values (") + e + ")");
  }
}

std::string Conformance::answer(const std::string& statements) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= statements.size();) {
    std::size_t end = statements.find('\n', start);
    if (end == std::string::npos) end = statements.size();
    lines.push_back(statements.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) {
    const std::string failure = error(line);
    if (!failure.empty()) return failure;
  }
  std::string out;
  for (const std::string& row : rows(lines.back())) out += (out.empty() ? "" : " / ") + row;
  return out.empty() ? "<no row>" : out;
}

TEST_P(Conformance, AnswersAsOracleDocuments) {
  const Case& c = GetParam();
  owner_->nls().decimalCharacter = c.category->decimal;
  owner_->nls().groupCharacter = c.category->group;
  EXPECT_EQ(answer(c.row->sql), c.row->expected) << c.row->sql;
}

}  // namespace oradb::testing
