// integracao-lumetra: writes the Lumetra extract files of the ERP's companies.
// Without arguments it runs unattended over yesterday; with any argument it
// opens the period dialog.
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QMessageBox>

#include "app/startup.h"
#include "erp/routines.h"
#include "platform/rtl/console.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/process.h"
#include "platform/rtl/regional.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/qt_messages.h"

namespace {

// Without a display Qt runs on its offscreen platform, and nobody could
// dismiss a box. A scheduler's environment may lack a runtime folder; the
// one Qt would fall back to is named here so that nothing is reported.
bool headless() {
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
    ::mkdir(runtime.c_str(), 0700);
    struct stat info {};
    if (::stat(runtime.c_str(), &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0)
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform != nullptr && std::string(platform) == "offscreen";
}

// The last-chance handler: an error box titled "Application Error", then
// exit code 1. Without a display its text goes to standard error.
int lastChance(bool withoutDisplay, const char* kind, const std::string& message) {
  const std::string module = std::filesystem::path(rtl::executablePath()).filename().string();
  const std::string text = app::lastChanceText(kind, module, reinterpret_cast<const void*>(&lastChance), message);
  if (withoutDisplay) {
    rtl::writeToStandardError(rtl::Severity::Error, text);
  } else {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool withoutDisplay = headless();
  if (withoutDisplay && argc > 1) {
    // The period dialog would wait for an answer nobody can give.
    rtl::writeToStandardError(rtl::Severity::Error,
                              "A execução interativa precisa de uma tela (DISPLAY ou WAYLAND_DISPLAY) e não há "
                              "nenhuma; sem argumentos o programa exporta o dia anterior sem janela.");
    return 1;
  }
  // A run stopped by the service manager or at the terminal leaves no
  // half-written file behind.
  rtl::removeNewFileOnTermination();
  QApplication application(argc, argv);
  // Qt has set the C library's locale from the environment; numbers keep
  // "." for every library this process links. The regional settings below
  // come from QLocale and stay the user's, as do messages and collation.
  std::setlocale(LC_NUMERIC, "C");
  rtl::loadSystemRegionalSettings();
  // The stand-in ERP database runs inside this process: its routines and
  // procedures are offered to the engine before the first session opens.
  erp::registerRoutines();
  ui::QtMessageBoxes boxes;
  ui::setMessageBoxes(&boxes);

  try {
    return app::run(argc - 1, rtl::executableFolder());
  } catch (const rtl::Exception& e) {
    return lastChance(withoutDisplay, e.kind(), e.message());
  } catch (const std::exception& e) {
    return lastChance(withoutDisplay, "Exception", e.what());
  }
}
