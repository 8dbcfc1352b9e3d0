// Takes pictures of the period dialog, each message box and the XE lookup
// in search mode, for a person to look at: run under a real X server with
// the output folder as argument. Not a test; nothing is asserted.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"
#include "lookup/C_PesquisaGlobalXE.h"
#include "platform/rtl/regional.h"
#include "platform/ui/error_display.h"
#include "platform/ui/qt_messages.h"
#include "tests/lookup/sqlite_driver.h"

namespace {

QString folder;

// Saves the window of `widget` with its frame as drawn by the X server.
void save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QRect frame = widget->frameGeometry();
  QPixmap shot = widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  shot.save(folder + "/" + name + ".png");
}

// Grabs the modal box that `show` opens, then closes it.
void grabBox(const QString& name, const std::function<void()>& show) {
  QTimer::singleShot(400, [name] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    save(box, name);
    box->close();
  });
  show();
}

void runAfter(int ms, const std::function<void()>& step) { QTimer::singleShot(ms, step); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  folder = argc > 1 ? argv[1] : QDir::tempPath();
  rtl::setRegional(rtl::RegionalSettings{});
  ui::QtMessageBoxes boxes;
  ui::setMessageBoxes(&boxes);
  ui::setApplicationTitle("Corvanta - Integração Lumetra/Marivela");

  grabBox("box_information", [&] { boxes.information("Arquivos gerados com suceso!"); });
  grabBox("box_warning", [&] { boxes.warning("Atenção! Data Inicial não pode ser maior que a Data Final!"); });
  grabBox("box_error", [&] {
    boxes.error("Erro na geração dos Arquivos Lumetra/Marivela!\rErro: ORA-00942: table or view does not exist");
  });
  grabBox("box_error_titled", [&] {
    ui::runHandler([] { throw rtl::DatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified"); });
  });
  grabBox("box_confirm", [&] { boxes.confirm("Confirma a Geração dos Arquivos Lumetra/Marivela ?"); });

  TF_IntegracaoLumetraMarivelaPeriodoSelecionado period;
  runAfter(500, [&] {
    save(&period, "period_dialog");
    period.close();
  });
  period.exec();

  testing_support::registerSqliteDriver();
  data::Connection connection;
  connection.setDriverId("TestSQLite");
  connection.params().set("Database", ":memory:");
  connection.open();
  for (const char* sql : {"create table clientes (CODIGO integer, NOME varchar(60), CIDADE varchar(30))",
                          "insert into clientes values (1, 'Ana Silva', 'Recife')",
                          "insert into clientes values (2, 'José da Silva', 'Natal')",
                          "insert into clientes values (3, 'Bia Souza', 'Recife')",
                          "insert into clientes values (4, 'O''Brien', 'Cork')"}) {
    data::Query statement(&connection);
    statement.setSqlText(sql);
    statement.execSql();
  }
  TF_PesquisaGlobalXE lookup;
  lookup.setConnection(&connection);
  runAfter(500, [&] {
    lookup.Word_Search->setText("silva");
    save(&lookup, "lookup_xe");
    lookup.B_CancelaClick();
  });
  lookup.Open("select rowid as ROWID, CODIGO, NOME, CIDADE from clientes", 2, 3, 3, pgWordSearch, "");
  return 0;
}
