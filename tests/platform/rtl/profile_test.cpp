#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/profile.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& content) {
    path_ = std::filesystem::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(path_, std::ios::binary) << content;
    return path_.string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

struct ProfileCase {
  const char* name;
  const char* content;
  const char* expected;
};

TEST_F(ProfileTest, ReadsWithTheProfileFunctionsSemantics) {
  const ProfileCase cases[] = {
      {"plain", "[Banco Dados]\nServer Name=ERP\n", "ERP"},
      {"section and key in other case", "[BANCO dados]\nserver NAME=ERP\n", "ERP"},
      {"blanks around names and value", "  [ Banco Dados ]  \n  Server Name  =   ERP  \n", "ERP"},
      {"double quotes dropped", "[Banco Dados]\nServer Name=\" ERP \"\n", " ERP "},
      {"single quotes dropped", "[Banco Dados]\nServer Name='ERP'\n", "ERP"},
      {"only one pair dropped", "[Banco Dados]\nServer Name=\"\"ERP\"\"\n", "\"ERP\""},
      {"unmatched quote kept", "[Banco Dados]\nServer Name=\"ERP'\n", "\"ERP'"},
      {"CR LF lines", "[Other]\r\nServer Name=X\r\n[Banco Dados]\r\nServer Name=ERP\r\n", "ERP"},
      {"UTF-8 BOM", "\xEF\xBB\xBF[Banco Dados]\nServer Name=ERP\n", "ERP"},
      {"comments and blank lines", "; note\n\n[Banco Dados]\n;Server Name=OLD\n\nServer Name=ERP ; kept\n", "ERP ; kept"},
      {"key in another section only", "[Other]\nServer Name=ERP\n[Banco Dados]\nUser=x\n", ""},
      {"section missing", "[Banco de Dados]\nServer Name=ERP\n", ""},
      {"first key wins", "[Banco Dados]\nServer Name=ONE\nServer Name=TWO\n", "ONE"},
      {"value of blanks", "[Banco Dados]\nServer Name=   \n", ""},
  };
  for (const ProfileCase& c : cases) {
    const std::string path = write(c.content);
    EXPECT_EQ(rtl::readProfileString(path, "Banco Dados", "Server Name"), c.expected) << c.name;
  }
}

TEST_F(ProfileTest, CutsTheValueAt2047Characters) {
  const std::string path = write("[Banco Dados]\nServer Name=" + std::string(3000, 'x') + "\n");
  EXPECT_EQ(rtl::readProfileString(path, "Banco Dados", "Server Name").size(), 2047u);
}

TEST_F(ProfileTest, MissingFileReadsAsTheDefault) {
  EXPECT_EQ(rtl::readProfileString("/nonexistent/corvanta_db.ini", "Banco Dados", "Server Name", "d"), "d");
}

}  // namespace
