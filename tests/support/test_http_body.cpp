#include <gtest/gtest.h>

#include "support/http_body.h"
#include "support/vok_cl.h"

namespace {

TEST(ResponseText, ByteOrderMarkSelectsTheEncoding) {
  struct Case {
    const char* name;
    QByteArray body;
    bool decodeUtf8;
    QString expected;
  };
  const Case cases[] = {
      {"UTF-8 mark", QByteArray("\xEF\xBB\xBF\xD0\x96\n"), false, QString::fromUtf8("Ж\r\n")},
      {"UTF-16LE mark", QByteArray("\xFF\xFE\x16\x04\n\x00", 6), false, QString::fromUtf8("Ж\r\n")},
      {"UTF-16BE mark", QByteArray("\xFE\xFF\x04\x16\x00\r", 6), true, QString::fromUtf8("Ж\r\n")},
      {"mark alone", QByteArray("\xEF\xBB\xBF"), true, QString()},
      {"lone break", QByteArray("\n"), true, QStringLiteral("\r\n")},
      {"invalid UTF-8 still gives text", QByteArray("a\xFF"), true,
       QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vok::ResponseText(c.body, c.decodeUtf8), c.expected);
  }
}

TEST(DecodedContent, LeavesUnknownAndIdentityEncodingsAndEmptyBodies) {
  EXPECT_EQ(vok::DecodedContent("abc", "identity"), "abc");
  EXPECT_EQ(vok::DecodedContent("abc", "br"), "abc");
  EXPECT_EQ(vok::DecodedContent("", "gzip"), "");
  EXPECT_THROW(vok::DecodedContent("\x1f\x8b\x08", "gzip"), vok::EclSocketError);
}

}  // namespace
