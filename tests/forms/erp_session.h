// A stand-in ERP database in a temporary folder, made through the ERP
// schema, with Global_Library connected to it as the entry point does: for
// the tests that run the dialogs against the real engine.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "erp/credentials.h"
#include "erp/routines.h"
#include "erp/schema.h"
#include "platform/oradb/engine.h"
#include "platform/ui/scripted_messages.h"
#include "session/U_Global_Library.h"

class ErpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    dir = fs::temp_directory_path() / ("ui_erp_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "erp.db").string();
    erp::registerRoutines();
    erp::createDatabase(path);
    owner = oradb::Session::openAsOwner(path);
  }

  void TearDown() override {
    library.reset();
    Global_Library = nullptr;
    owner.reset();
    std::filesystem::remove_all(dir);
  }

  void sql(const std::vector<std::string>& statements) {
    for (const std::string& s : statements) owner->execute(s);
  }

  // Opens the program's main connection with its session set-up.
  void connect() {
    library = std::make_unique<TGlobal_Library>();
    Global_Library = library.get();
    data::Connection& c = Global_Library->DBXConnection;
    c.params().set("Database", path);
    c.params().set("User_Name", erp::kServiceUser);
    c.params().set("Password", erp::kServicePassword);
    c.params().set("DEFAULT COMPANY", "1");
    c.open();
  }

  std::filesystem::path dir;
  std::string path;
  std::unique_ptr<oradb::Session> owner;
  std::unique_ptr<TGlobal_Library> library;
  ui::ScriptedMessageBoxes boxes;
};
