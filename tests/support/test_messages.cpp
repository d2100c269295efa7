// The texts the program puts to the user come from one place, word for word.
#include "support/messages.h"

#include <gtest/gtest.h>

namespace {

// The new-version message puts its argument at the end word for word, here a version with a build
// note.
TEST(Messages, QuestionsAndNoticesOfTheMainWindow) {
  const struct {
    QString text;
    const char* expected;
  } cases[] = {
      {vok::ChartNameInputCaption(), "Имя файла схемы"},
      {vok::ChartNameInputPrompt(), "Где сохранить схему"},
      {vok::ConfirmationCaption(), "Подтверждение"},
      {vok::PasteConfirmationMessage(), "Текущая схема будет потеряна. Продолжить?"},
      {vok::CloseWithoutSavingQuestion(),
       "Схему не удалось сохранить. Закрыть программу без сохранения?"},
      {vok::NewVersionCaption(), "Новая версия"},
      {vok::NewVersionMessage(QStringLiteral("1.4 (сборка 1012)")),
       "Доступна новая версия программы 1.4 (сборка 1012)"},
      {vok::ProgramSiteLinkText(), "Перейти на сайт программы..."},
      {vok::DoNotShowAgainText(), "Больше не показывать это сообщение"},
  };
  // Converting each text to a UTF-8 std::string compares it with the literal by content and prints
  // readable text on failure.
  for (const auto& c : cases) EXPECT_EQ(c.text.toStdString(), c.expected);
}

}  // namespace
