// GoogleTest entry point for tests that need a QApplication. They run on
// Qt's offscreen platform unless QT_QPA_PLATFORM names another one (the
// test list is read without the test's environment, so it is set here too).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
