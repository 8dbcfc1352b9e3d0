#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobalXE.h"
#include <unistd.h>

#include <filesystem>

#include "platform/oradb/engine.h"
#include "platform/ui/scripted_messages.h"
#include "session/U_Global_Library.h"

namespace {

// A small database of the engine with one table, read by a user that has
// SELECT on it; Global_Library's main connection logs on as that user
// (without the program's session set-up, which needs the ERP's routines).
class EngineLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    path = (fs::temp_directory_path() /
            ("ui_engine_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
               .string();
    fs::remove(path);
    oradb::Session::createDatabase(path);
    std::unique_ptr<oradb::Session> owner = oradb::Session::openAsOwner(path);
    for (const char* sql : {"CREATE TABLE varko_fis.empresa (codigo_empresa NUMBER(4), razao_social VARCHAR2(100))",
                            "INSERT INTO varko_fis.empresa VALUES (1, 'ANA SILVA LTDA')",
                            "INSERT INTO varko_fis.empresa VALUES (2, 'JOSE DA SILVA ME')",
                            "INSERT INTO varko_fis.empresa VALUES (3, 'O''BRIEN IMPORTS')",
                            "CREATE USER consulta IDENTIFIED BY segredo",
                            "GRANT SELECT ON varko_fis.empresa TO consulta"})
      owner->execute(sql);
    library = std::make_unique<TGlobal_Library>();
    Global_Library = library.get();
    data::Connection& c = Global_Library->DBXConnection;
    c.afterConnect = nullptr;
    c.params().set("Database", path);
    c.params().set("User_Name", "consulta");
    c.params().set("Password", "segredo");
    c.open();
  }

  void TearDown() override {
    library.reset();
    Global_Library = nullptr;
    std::filesystem::remove(path);
  }

  // Runs `interact` inside the modal loop that `open` starts.
  template <class Open>
  auto runModal(QDialog& dialog, const std::function<void()>& interact, Open open) {
    QTimer::singleShot(0, &dialog, [&dialog, interact] {
      dialog.activateWindow();
      if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "the lookup never became active";
      interact();
      if (dialog.isVisible()) dialog.reject();
    });
    return open();
  }

  std::string path;
  std::unique_ptr<TGlobal_Library> library;
  ui::ScriptedMessageBoxes boxes;
};

TEST_F(EngineLookupTest, XESearchesTheMainConnectionAndConfirmsASingleRow) {
  TF_PesquisaGlobalXE lookup;
  const char* sql = "select rowid, codigo_empresa, razao_social from varko_fis.empresa";
  const rtl::Value result = runModal(
      lookup,
      [&] {
        EXPECT_TRUE(lookup.DBGrid1->isColumnHidden(0));
        ASSERT_EQ(lookup.ComboBox1->count(), 2);
        EXPECT_EQ(lookup.ComboBox1->currentText(), "RAZAO_SOCIAL");
        EXPECT_EQ(lookup.DBGrid1->rowCount(), 3);
        EXPECT_EQ(lookup.statement().back(), "ORDER BY \"RAZAO_SOCIAL\"");

        lookup.Word_Search->setText(" silva ");
        QTest::keyClick(lookup.Word_Search, Qt::Key_Return);
        EXPECT_EQ(lookup.statement()[4], "WHERE Upper(\"RAZAO_SOCIAL\") LIKE '%SILVA%' ");
        EXPECT_EQ(lookup.DBGrid1->rowCount(), 2);
        EXPECT_TRUE(lookup.isVisible());

        lookup.RadioIdentico->setChecked(true);
        lookup.ComboBox2->setCurrentText("=");
        lookup.Word_Search->setText("O'BRIEN IMPORTS");
        QTest::keyClick(lookup.Word_Search, Qt::Key_Return);
      },
      [&] { return lookup.Open(sql, 2, 3, 3, pgWordSearch, " RAZAO_SOCIAL "); });
  EXPECT_EQ(rtl::valueText(result), "3");
  EXPECT_EQ(boxes.count(ui::ScriptedMessageBoxes::Kind::ErrorWithTitle), 0);
}

TEST_F(EngineLookupTest, ParameterLookupSortsThroughTheEngine) {
  data::registerDatabase("Data_Base", &Global_Library->DBXConnection);
  TF_PesquisaGlobal lookup;
  lookup.Query.setSqlText(
      "select codigo_empresa, razao_social from varko_fis.empresa where upper(razao_social) like :WordSearch");
  lookup.WordSearch = true;
  lookup.ResultField = 2;
  const rtl::Value result = runModal(
      lookup,
      [&] {
        lookup.Word_Search->setText("silva");
        lookup.B_PesquisaClick();
        lookup.DBGrid1TitleClick(0);
        lookup.DBGrid1TitleClick(0);
        EXPECT_EQ(rtl::valueText(lookup.DBGrid1->currentValue(0)), "2");
        EXPECT_EQ(lookup.DBGrid1->rowCount(), 2);
        lookup.B_OKClick();
      },
      [&] { return lookup.Open(); });
  data::unregisterDatabase("Data_Base");
  EXPECT_EQ(result.text, "JOSE DA SILVA ME");
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
