// The message an error box shows for a failure.
#include "support/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// Each case throws inside a try so ErrorMessage receives the failure as a std::exception
// reference. Both out-of-memory kinds map to the same fixed text, while an own error or a library
// error shows its what() text unchanged.
TEST(ErrorMessage, OwnMessageOrTheProgramsWordsForALackOfMemory) {
  const struct {
    const char* what;
    std::function<void()> fail;
    QString shown;
  } cases[] = {
      {"own error", [] { throw vok::EWriteError(QStringLiteral("Ошибка записи файла.")); },
       QStringLiteral("Ошибка записи файла.")},
      {"no memory", [] { throw std::bad_alloc(); }, QStringLiteral("Недостаточно памяти.")},
      {"array too long", [] { throw std::bad_array_new_length(); },
       QStringLiteral("Недостаточно памяти.")},
      {"library error", [] { throw std::length_error("vector::reserve"); },
       QStringLiteral("vector::reserve")},
  };
  for (const auto& c : cases) {
    try {
      c.fail();
      // Reached only if fail() returned without throwing, which would leave the case unchecked.
      ADD_FAILURE() << c.what;
    } catch (const std::exception& error) {
      EXPECT_EQ(vok::ErrorMessage(error).toStdString(), c.shown.toStdString()) << c.what;
    }
  }
}

}  // namespace
