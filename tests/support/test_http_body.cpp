#include <gtest/gtest.h>

#include "support/http_body.h"
#include "support/vok_cl.h"
#include "test_http_compress.h"

#include <QElapsedTimer>

namespace {

using vok_test::Compressed;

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
      {"lone UTF-16 surrogates leave the lines around them whole",
       QByteArray("\xFF\xFE" "a\0\x00\xD8\n\0" "b\0\x00\xDC" "c\0\x3D\xD8\x00\xDE", 18), true,
       QStringLiteral("a\uFFFD\r\nb\uFFFDc") + QChar(0xD83D) + QChar(0xDE00) + "\r\n"},
      {"invalid UTF-8 still gives text", QByteArray("a\xFF"), true,
       QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vok::ResponseText(c.body, c.decodeUtf8), c.expected);
  }
}

TEST(DecodedContent, UndoesTheListedEncodings) {
  const QByteArray text = "bin=1004\nver=1.4\n";
  struct Case {
    const char* name;
    QByteArray body;
    QByteArray encoding;
    QByteArray expected;
  };
  const Case cases[] = {
      {"identity", "abc", "identity", "abc"},
      {"unknown encoding left alone", "abc", "br", "abc"},
      {"empty gzip body", "", "gzip", ""},
      {"gzip", Compressed(text, 31), "gzip", text},
      {"x-gzip", Compressed(text, 31), "x-gzip", text},
      {"gzip in capitals", Compressed(text, 31), " GZIP ", text},
      {"every gzip member",
       Compressed("bin=1004\n", 31) + Compressed("ver=", 31) + Compressed("1.4\n", 31), "gzip",
       text},
      {"zlib deflate", Compressed(text, 15), "deflate", text},
      {"raw deflate", Compressed(text, -15), "deflate", text},
      {"two encodings, the last undone first", Compressed(Compressed(text, 15), 31),
       "deflate, gzip", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vok::DecodedContent(c.body, c.encoding, 1024), c.expected);
  }
}

TEST(DecodedContent, DamagedOrCutDataRaiseSocketErrors) {
  const QByteArray twoMembers = Compressed("bin=1004\n", 31) + Compressed("ver=1.4\n", 31);
  for (const QByteArray& body :
       {QByteArray("\x1f\x8b\x08"), twoMembers.left(twoMembers.size() - 3),
        Compressed("bin=1004\n", 31) + "junk"}) {
    EXPECT_THROW(vok::DecodedContent(body, "gzip", 1024), vok::EclSocketError);
  }
}

// A small body that unpacks to 64 MB: decoding stops at the limit, so
// neither the time nor the memory grows with what the body would unpack to.
TEST(DecodedContent, StopsAtTheLimit) {
  const QByteArray member = Compressed(QByteArray(1 << 20, '\0'), 31);
  QByteArray bomb;
  for (int i = 0; i < 64; ++i) bomb += member;
  EXPECT_EQ(vok::DecodedContent(bomb, "gzip", 64 << 20).size(), 64 << 20);
  EXPECT_THROW(vok::DecodedContent(bomb, "gzip", (64 << 20) - 1), vok::EclOversizeError);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 100; ++i) {
    EXPECT_THROW(vok::DecodedContent(bomb, "gzip", 64 * 1024), vok::EclOversizeError);
  }
  EXPECT_LT(clock.elapsed(), 2000);  // 100 times the 64 KiB, never the 64 MB
}

}  // namespace
