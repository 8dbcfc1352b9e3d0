// A small stand-in ERP database for the tests of the export, the session
// library and the dialogs that run the export: created through the
// ERP schema in a temporary folder, filled by SQL statements run as the
// schema owner, with Global_Library connected to it as the program does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "erp/credentials.h"
#include "erp/routines.h"
#include "erp/schema.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/regional.h"
#include "platform/ui/messages.h"
#include "platform/ui/scripted_messages.h"
#include "session/U_Global_Library.h"

class ExportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() /
           ("export_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db_ = (dir_ / "erp.db").string();
    erp::registerRoutines();
    erp::createDatabase(db_);
    owner_ = oradb::Session::openAsOwner(db_);
    savedRegional_ = rtl::regional();
    useRegional(',');
  }

  void TearDown() override {
    library_.reset();
    Global_Library = nullptr;
    owner_.reset();
    rtl::setRegional(savedRegional_);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }

  void useRegional(char decimal) {
    rtl::RegionalSettings s;
    s.decimalSeparator = decimal;
    s.dateSeparator = '/';
    s.shortDateFormat = "dd/mm/yyyy";
    rtl::setRegional(s);
  }

  // Runs statements as the schema owner.
  void sql(const std::vector<std::string>& statements) {
    for (const std::string& s : statements) owner_->execute(s);
  }

  // The company's folder (created) as its integration column holds it.
  std::string folder(const std::string& name) {
    const std::filesystem::path p = dir_ / name;
    std::filesystem::create_directories(p);
    return p.string() + "/";
  }

  // Opens the program's session as the entry point does; a null company
  // leaves "DEFAULT COMPANY" out of the parameters. An ODBC connection
  // string reaches the same database through the driver manager instead.
  void connect(const char* defaultCompany = "1", const std::string& odbc = "") {
    library_ = std::make_unique<TGlobal_Library>();
    Global_Library = library_.get();
    data::Connection& c = Global_Library->DBXConnection;
    c.params().set("Database", db_);
    if (!odbc.empty()) c.params().set("ODBC", odbc);
    c.params().set("User_Name", erp::kServiceUser);
    c.params().set("Password", erp::kServicePassword);
    if (defaultCompany) c.params().set("DEFAULT COMPANY", defaultCompany);
    c.open();
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The lines of an extract file, its byte-order mark and CR LF checked.
  static std::vector<std::string> lines(const std::string& path) {
    const std::string text = read(path);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << path;
    std::vector<std::string> out;
    std::size_t start = 3;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "last line without CR LF in " << path;
      if (end == std::string::npos) break;
      out.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return out;
  }

  // Rows of a query run as the schema owner, fields joined by ";".
  std::vector<std::string> query(const std::string& text) {
    auto st = owner_->prepare(text);
    st->execute();
    std::vector<std::string> rows;
    while (st->next()) {
      std::string row;
      for (int i = 0; i < st->columnCount(); ++i) {
        const oradb::Value v = st->value(i);
        if (i) row += ';';
        if (v.kind == oradb::Value::Kind::Text) row += v.text;
        else if (v.kind == oradb::Value::Kind::Integer) row += std::to_string(v.integer);
        else if (v.kind != oradb::Value::Kind::Null) row += rtl::numtext::general(v.real, 15);
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::filesystem::path dir_;
  std::string db_;
  std::unique_ptr<oradb::Session> owner_;
  std::unique_ptr<TGlobal_Library> library_;
  rtl::RegionalSettings savedRegional_;
  ui::ScriptedMessageBoxes boxes_;
};
