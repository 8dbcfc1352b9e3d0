/*
 * Checks that splitScript cuts a script into statements, each with its text and the line where it
 * starts. A parameterized table covers terminators, quoting, comments, PL/SQL blocks and line
 * endings. A list of malformed scripts checks that each throws a ScriptError whose message names
 * the problem and its line.
 */
#include "erp/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace erp {

// Defined in erp so that googletest finds it by argument-dependent lookup when it prints
// mismatched statement vectors.
void PrintTo(const ScriptStatement& s, std::ostream* out) { *out << "line " << s.line << ": [" << s.text << "]"; }

namespace {

struct SplitCase {
  const char* name;
  const char* script;
  std::vector<ScriptStatement> expected;
};

// Prints only the case's name when googletest shows a parameter.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitScript : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitScript, GivesTheStatementsInOrder) {
  EXPECT_EQ(splitScript(GetParam().script), GetParam().expected);
}

// A ';' ends a statement only at the end of a line, trailing spaces allowed. A block starting with
// BEGIN or DECLARE, in any case, ends only at a line holding just '/'. A statement's line is where
// its first non-comment text starts. Dropped comments leave the surrounding spaces and newlines,
// as in "select 1   from dual".
const SplitCase kSplitCases[] = {
    {"SemicolonAtLineEnd", "select 1 from dual;\nselect 2\n  from dual ;  \n",
     {{"select 1 from dual", 1}, {"select 2\n  from dual", 2}}},
    {"SemicolonInsideTheLineDoesNotEnd", "insert into t values (1); insert into t values (2);\n",
     {{"insert into t values (1); insert into t values (2)", 1}}},
    {"QuotedTextKeptWithSemicolonsDashesAndDoubledQuotes",
     "insert into t values ('a;\n-- b /* c */', 'd''e;');\n",
     {{"insert into t values ('a;\n-- b /* c */', 'd''e;')", 1}}},
    {"QuotedNameKept", "select 1 \"x;\" from dual;\n", {{"select 1 \"x;\" from dual", 1}}},
    {"LineCommentsDropped", "-- head; \nselect 1 -- not the end;\nfrom dual; -- tail\n",
     {{"select 1 \nfrom dual", 2}}},
    {"BlockCommentsDropped", "/* a;\n b; */ select 1 /* x */ from dual;\n/* c */\n",
     {{"select 1   from dual", 2}}},
    {"PlsqlBlockEndsAtSlashLine", "BEGIN\n  VARKO.SET_NLS_PARAMETERS;\nEND;\n /  \nselect 1 from dual;\n",
     {{"BEGIN\n  VARKO.SET_NLS_PARAMETERS;\nEND;", 1}, {"select 1 from dual", 5}}},
    {"DeclareInLowerCaseIsABlock", "declare\nbegin null; end;\n/\n", {{"declare\nbegin null; end;", 1}}},
    {"SlashEndsAStatementWithoutSemicolon", "select 1 from dual\n/\n", {{"select 1 from dual", 1}}},
    {"CrLfLines", "select 1 from dual;\r\nBEGIN p; END;\r\n/\r\n", {{"select 1 from dual", 1}, {"BEGIN p; END;", 2}}},
    {"EmptyAndBlankStatementsSkipped", "\n  \n;\n/\n-- only a comment\n", {}},
    {"DivisionIsNotASlashLine", "select 4\n/ 2 from dual;\n", {{"select 4\n/ 2 from dual", 1}}},
};

// Each case's name becomes the test's name, so names must be unique and usable as googletest
// names.
INSTANTIATE_TEST_SUITE_P(Cases, SplitScript, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

struct ErrorCase {
  const char* script;
  const char* message;
};

TEST(SplitScriptErrors, NameTheProblemAndItsLine) {
  const ErrorCase cases[] = {
      {"select 1 from dual;\nselect 'abc\nfrom dual;\n", "line 2: quoted text not terminated"},
      {"select \"abc from dual;\n", "line 1: quoted name not terminated"},
      {"select 1 from dual;\n\n/* open\n", "line 3: comment /* not terminated by */"},
      {"select 1 from dual;\n\nselect 2 from dual\n", "line 3: statement not terminated by \";\" at the end of a line"},
      {"\nBEGIN p;\nEND;\n", "line 2: PL/SQL block not terminated by a line holding only \"/\""},
  };
  for (const ErrorCase& c : cases) {
    try {
      splitScript(c.script);
      ADD_FAILURE() << "no error for: " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.message(), c.message) << c.script;
    }
  }
}

}  // namespace
}  // namespace erp
