// Shared set-up of the lookup tests: a small customer table on a private
// SQLite database reached through the data layer (its columns declared in
// upper case, the names Oracle reports), and a way to drive a modal lookup
// from inside its loop.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "platform/data/data.h"
#include "platform/ui/scripted_messages.h"
#include "tests/lookup/sqlite_driver.h"

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::registerSqliteDriver();
    connection.setDriverId("TestSQLite");
    connection.params().set("Database", ":memory:");
    connection.open();
    for (const char* sql : {
             "create table clientes (CODIGO integer, NOME varchar(60), CIDADE varchar(30))",
             "insert into clientes values (1, 'Ana Silva', 'Recife')",
             "insert into clientes values (2, 'JOSE DA SILVA', 'Natal')",
             "insert into clientes values (3, 'Bia Souza', 'Recife')",
             "insert into clientes values (4, 'O''Brien', 'Cork')",
             "insert into clientes values (5, 'Obrien', 'Cork')",
             "insert into clientes values (10, 'Carla', 'Olinda')",
         }) {
      data::Query statement(&connection);
      statement.setSqlText(sql);
      statement.execSql();
    }
  }

  // Runs `open` (which shows `dialog` modally) and `interact` inside its
  // modal loop once the window is active. A dialog left open for 10 s is
  // closed and the test fails.
  template <class Open>
  auto runModal(QDialog& dialog, const std::function<void()>& interact, Open open) {
    QTimer::singleShot(0, &dialog, [&dialog, interact] {
      dialog.activateWindow();
      if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "the lookup never became active";
      interact();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] {
      ADD_FAILURE() << "the lookup was left open";
      dialog.reject();
    });
    guard.start(10000);
    return open();
  }

  static QWidget* focused() { return QApplication::focusWidget(); }
  static void press(Qt::Key key) { QTest::keyClick(focused(), key); }

  ui::ScriptedMessageBoxes boxes;
  data::Connection connection;
};
