// The interactive run in process: the period dialog as the main form, for
// every company, and a normal end however the operator closes it.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "erp/routines.h"
#include "erp/schema.h"
#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"
#include "platform/ui/error_display.h"
#include "platform/ui/scripted_messages.h"

namespace {

namespace fs = std::filesystem;
using Dialog = TF_IntegracaoLumetraMarivelaPeriodoSelecionado;

class InteractiveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, and anything left under that name from an earlier
    // run is removed before it is recreated.
    dir_ = fs::temp_directory_path() / ("interactive_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string db = (dir_ / "erp.db").string();
    erp::registerRoutines();
    erp::createDatabase(db);
    erp::loadDemo(db);
    // The ini file sits in the folder that runWith hands to app::run, and its server name is the
    // path of the demo database just loaded.
    std::ofstream(dir_ / "corvanta_db.ini") << "[Banco Dados]\nServer Name=" << db << "\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program's interactive mode; `operate` gets the dialog once it
  // is shown modally.
  int runWith(const std::function<void(Dialog&)>& operate) {
    // A zero-delay timer fires only once the event loop runs, which happens while app::run shows
    // the dialog modally. Capturing `operate` by reference works because the callback runs before
    // app::run returns. If no modal dialog is active, ASSERT_NE leaves only the lambda and
    // `operate` is not called.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->vCodigoEmpresa, 0);
      EXPECT_EQ(ui::applicationTitle(), "Corvanta - Integração Lumetra/Marivela");
      operate(*dialog);
    });
    // The base folder is passed with a trailing slash.
    return app::run(1, dir_.string() + "/");
  }

  fs::path dir_;
  // The scripted boxes live for the whole test, so shown() collects the messages of every run in
  // it, and back() is the last one shown.
  ui::ScriptedMessageBoxes boxes_;
};

// Three runs share one database: cancel button, window close, and the exit button. Only the exit
// button needs a queued confirm answer, and only that run is expected to end with the success
// message.
TEST_F(InteractiveRun, EndsNormallyHoweverTheDialogCloses) {
  EXPECT_EQ(runWith([](Dialog& d) { d.b_cancelar->click(); }), 0);
  EXPECT_EQ(runWith([](Dialog& d) { d.close(); }), 0);
  boxes_.answerNextConfirm(true);
  EXPECT_EQ(runWith([](Dialog& d) { d.B_Sair->click(); }), 0);
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_EQ(boxes_.shown().back().text, "Arquivos gerados com suceso!");
}

// Removing company 2's output folder makes that company's generation fail, so the run returns 2
// instead of 0.
TEST_F(InteractiveRun, AFailedCompanyEndsWithExitCode2) {
  fs::remove_all(dir_ / "out" / "02");
  boxes_.answerNextConfirm(true);
  EXPECT_EQ(runWith([](Dialog& d) { d.B_Sair->click(); }), 2);
  ASSERT_FALSE(boxes_.shown().empty());
  // rfind(prefix, 0) == 0 checks only that the text starts with the heading and its '\r'. Whatever
  // follows is printed on failure but not compared.
  EXPECT_EQ(boxes_.shown().back().text.rfind("Erro na geração dos Arquivos Lumetra/Marivela!\r", 0), 0u)
      << boxes_.shown().back().text;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // One QApplication serves every test and exists before any widget is created.
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
