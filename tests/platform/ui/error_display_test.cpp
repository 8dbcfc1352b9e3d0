#include "platform/ui/error_display.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_messages.h"

namespace {

using Kind = ui::ScriptedMessageBoxes::Kind;

TEST(FullStop, AddedOnlyAfterCharactersAboveTheFullStop) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Tabela inexistente", "Tabela inexistente."},
      {"ORA-00942: table or view does not exist", "ORA-00942: table or view does not exist."},
      {"valor 10", "valor 10."},
      {"Atenção!", "Atenção!"},
      {"Fim.", "Fim."},
      {"(a, b)", "(a, b)"},
      {"Geração", "Geração."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::withFullStop(c.message), c.shown) << c.message;
}

TEST(StandardErrorDisplay, ShowsAnEscapedErrorTitledWithTheApplicationTitle) {
  ui::ScriptedMessageBoxes boxes;
  ui::setApplicationTitle("Corvanta - Integração Lumetra/Marivela");
  const bool ran = ui::runHandler([] { throw rtl::DatabaseError("ORA-12154: falhou"); });
  EXPECT_FALSE(ran);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].kind, Kind::ErrorWithTitle);
  EXPECT_EQ(boxes.shown()[0].title, "Corvanta - Integração Lumetra/Marivela");
  EXPECT_EQ(boxes.shown()[0].text, "ORA-12154: falhou.");
  EXPECT_TRUE(ui::runHandler([] {}));
  EXPECT_EQ(boxes.shown().size(), 1u);
  ui::setApplicationTitle("");
}

TEST(ScriptedBoxes, AnswerConfirmationsFromTheScriptAndRestoreThePreviousBoxes) {
  ui::ScriptedMessageBoxes outer;
  {
    ui::ScriptedMessageBoxes inner;
    inner.answerNextConfirm(false);
    EXPECT_FALSE(ui::messageBoxes().confirm("a?"));
    EXPECT_TRUE(ui::messageBoxes().confirm("b?"));
    EXPECT_EQ(inner.count(Kind::Confirm), 2);
  }
  ui::messageBoxes().warning("w");
  EXPECT_EQ(outer.count(Kind::Warning), 1);
}

TEST(MessageBoxes, NoneInstalledIsAnError) {
  EXPECT_THROW(ui::messageBoxes(), rtl::Exception);
}

}  // namespace
