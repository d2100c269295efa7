// The host lookup hands its addresses over in the event loop of the thread
// that started it, and never to a lookup that is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <optional>

#include "support/host_lookup.h"

namespace {

TEST(HostLookup, AnswersInTheEventLoopAndNeverOnceDestroyed) {
  for (const char* written : {"127.0.0.1", "::1"}) {
    SCOPED_TRACE(written);
    const QString host = QString::fromLatin1(written);
    std::optional<QList<QHostAddress>> answer;
    {
      const vok::THostLookup lookup(host,
                                    [&](const QList<QHostAddress>& found) { answer = found; });
      EXPECT_FALSE(answer) << "answered before the event loop ran";
      QCoreApplication::processEvents();
      ASSERT_TRUE(answer);
      EXPECT_EQ(*answer, QList<QHostAddress>{QHostAddress(host)});
    }
    answer.reset();
    {
      const vok::THostLookup abandoned(host,
                                       [&](const QList<QHostAddress>& found) { answer = found; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer) << "answered a lookup that is gone";
  }
}

}  // namespace
