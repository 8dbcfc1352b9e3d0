#include "platform/ui/date_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/rtl/regional.h"

namespace {

// Two edits in one window, so that the focus can leave the first one.
class DateEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::RegionalSettings settings;
    settings.dateSeparator = '/';
    rtl::setRegional(settings);
    first = new ui::DateEdit(&window);
    second = new ui::DateEdit(&window);
    second->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
  }

  void type(const QString& text) {
    first->lineEdit()->clear();
    QTest::keyClicks(first->lineEdit(), text);
  }

  QWidget window;
  ui::DateEdit* first;
  ui::DateEdit* second;
};

TEST_F(DateEditTest, TypedTextIsTakenOverWhenTheFocusLeaves) {
  first->setDate(rtl::makeDate(2024, 3, 5));
  type("17/04/2024");
  EXPECT_EQ(first->date(), rtl::makeDate(2024, 3, 5));
  second->setFocus();
  EXPECT_EQ(first->date(), rtl::makeDate(2024, 4, 17));
  EXPECT_EQ(first->lineEdit()->text(), "17/04/2024");
}

TEST_F(DateEditTest, EmptiedTextReadsAsTheNullDateAndInvalidTextKeepsTheDate) {
  first->setDate(rtl::makeDate(2024, 3, 5));
  type("31/02/2024");
  second->setFocus();
  EXPECT_EQ(first->date(), rtl::makeDate(2024, 3, 5));
  EXPECT_EQ(first->lineEdit()->text(), "05/03/2024");

  first->setFocus();
  type("");
  second->setFocus();
  EXPECT_TRUE(first->isEmpty());
  EXPECT_EQ(first->date(), rtl::kNullDate);
}

TEST_F(DateEditTest, DropsTheTimeOfDayAndWritesTheRegionalSeparator) {
  rtl::RegionalSettings dotted;
  dotted.dateSeparator = '.';
  rtl::setRegional(dotted);
  first->setDate(rtl::makeDateTime(2024, 3, 5, 13, 30, 0));
  EXPECT_EQ(first->date(), rtl::makeDate(2024, 3, 5));
  EXPECT_EQ(first->lineEdit()->text(), "05.03.2024");
}

TEST_F(DateEditTest, CalendarButtonsSetTodayAndEmptyTheEdit) {
  first->setDate(rtl::makeDate(2020, 1, 1));
  first->showPopup();
  ASSERT_TRUE(first->popup()->isVisible());
  first->popup()->findChild<QPushButton*>("Limpar")->click();
  EXPECT_FALSE(first->popup()->isVisible());
  EXPECT_EQ(first->date(), rtl::kNullDate);
  EXPECT_TRUE(first->lineEdit()->text().isEmpty());

  first->showPopup();
  first->popup()->findChild<QPushButton*>("Hoje")->click();
  EXPECT_EQ(first->date(), rtl::today());
}

}  // namespace
