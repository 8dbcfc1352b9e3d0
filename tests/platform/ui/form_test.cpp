#include "platform/ui/form.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A form that counts the keys it previews and consumes "x".
class PreviewForm : public ui::Form {
 public:
  PreviewForm() {
    edit = new QLineEdit(this);
    setClientSize(200, 100);
  }
  QLineEdit* edit;
  int previewed = 0;

 protected:
  bool previewKey(QWidget*, QKeyEvent* event) override {
    ++previewed;
    return event->text() == "x";
  }
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.edit->setFocus();
  }
  PreviewForm form;
};

TEST_F(FormTest, KeyPreviewSeesEachKeyOnceBeforeTheControl) {
  form.setKeyPreview(true);
  QTest::keyClicks(form.edit, "axb");
  EXPECT_EQ(form.edit->text(), "ab");
  EXPECT_EQ(form.previewed, 3);
  form.setKeyPreview(false);
  QTest::keyClicks(form.edit, "x");
  EXPECT_EQ(form.edit->text(), "abx");
  EXPECT_EQ(form.previewed, 3);
}

TEST_F(FormTest, AltF4ClosesButEscapeDoesNot) {
  QTest::keyClick(form.edit, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  QTest::keyClick(form.edit, Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FormTest, ClientSizeIsFixed) {
  EXPECT_EQ(form.size(), QSize(200, 100));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

}  // namespace
