/*
 * Checks the HTTP body helpers with table-driven cases: ResponseText decodes a body to text,
 * DecodedContent undoes Content-Encoding layers within a byte limit, ParseResponseHead reads the
 * status line and fields, and Dechunked reassembles chunked framing. Damaged input is expected to
 * raise vok::EclSocketError, and input past a limit vok::EclOversizeError. Compressed bodies come
 * from vok_test::Compressed, where window bits 31 give a gzip member, 15 a zlib stream and -15 raw
 * deflate.
 */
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
  // Where a mark leads the body it decides the decoding whatever decodeUtf8 says (the UTF-8 case
  // passes false). LF or CR alone comes back as CR LF, non-empty text without a final break gains
  // one, and a mark with nothing after it gives a null string. Units that cannot be decoded become
  // U+FFFD without swallowing the break that follows them.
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

// Names match without case or surrounding blanks (" GZIP "), and unknown ones such as "br" leave
// the body as it is. All concatenated gzip members are decoded, and "deflate" takes both zlib and
// raw streams. A list is undone from its end: "deflate, gzip" was deflated and then gzipped, so
// gzip comes off first.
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

// A three-byte start, two members cut three bytes short, and a whole member followed by bytes that
// are no member each raise rather than give partial text.
TEST(DecodedContent, DamagedOrCutDataRaiseSocketErrors) {
  const QByteArray twoMembers = Compressed("bin=1004\n", 31) + Compressed("ver=1.4\n", 31);
  for (const QByteArray& body :
       {QByteArray("\x1f\x8b\x08"), twoMembers.left(twoMembers.size() - 3),
        Compressed("bin=1004\n", 31) + "junk"}) {
    EXPECT_THROW(vok::DecodedContent(body, "gzip", 1024), vok::EclSocketError);
  }
}

TEST(ParseResponseHead, ReadsTheStatusAndTheFields) {
  // Field names match without case, and values lose their outer blanks. A line starting with
  // blanks continues the previous value after one space ("one" and "  two" give "one two"). A bare
  // LF also ends a line, repeated fields are kept in order, and a line without a colon is skipped.
  const vok::ResponseHead head = vok::ParseResponseHead(
      "HTTP/1.1 302 Found\r\nLocation:  /next \r\nSet-Cookie: a=1\nX-Long: one\r\n  two\r\n"
      "set-cookie: b=2\r\nno colon here\r\n");
  EXPECT_EQ(head.status, 302);
  EXPECT_EQ(head.reason, "Found");
  EXPECT_EQ(head.Value("location"), "/next");
  EXPECT_EQ(head.Value("X-Long"), "one two");
  EXPECT_EQ(head.Values("Set-Cookie"), (QList<QByteArray>{"a=1", "b=2"}));
  EXPECT_EQ(head.Value("Missing"), "");
  EXPECT_EQ(vok::ParseResponseHead("HTTP/1.0 200").status, 200);
  for (const char* bad : {"", "HTTP/1.1", "HTTP/1.1 20x OK", "HTTP/1.1 2000 OK", "ICY 200 OK",
                          "HTTP/1.1 099 Low"}) {
    EXPECT_THROW(vok::ParseResponseHead(bad), vok::EclSocketError) << bad;
  }
}

// Dechunked returns true only once the zero-size chunk and the blank line after any trailer have
// arrived. Chunk extensions after ';' are ignored, and sizes are hexadecimal, so "A" takes ten
// bytes.
TEST(Dechunked, ReassemblesTheBodyOnceWhole) {
  struct Case {
    const char* name;
    QByteArray raw;
    bool whole;
    QByteArray body;
  };
  const Case cases[] = {
      {"two chunks", "4\r\nbin=\r\n4;ext=1\r\n1004\r\n0\r\n\r\n", true, "bin=1004"},
      {"hexadecimal size, LF only", "A\n0123456789\n0\n\n", true, "0123456789"},
      {"trailer lines", "1\r\nx\r\n0\r\nX-Sum: 1\r\n\r\n", true, "x"},
      {"size line still coming", "1", false, ""},
      {"data still coming", "5\r\nab", false, ""},
      {"trailer still coming", "1\r\nx\r\n0\r\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray body;
    EXPECT_EQ(vok::Dechunked(c.raw, 1024, body), c.whole);
    if (c.whole) {
      EXPECT_EQ(body, c.body);
    }
  }
}

TEST(Dechunked, RefusesDamagedFramingAndOversizeBodies) {
  QByteArray body;
  for (const QByteArray& raw : {QByteArray("z\r\nx\r\n"), QByteArray("\r\n"),
                                QByteArray("1\r\nxy\r\n"), QByteArray(2000, '1')}) {
    EXPECT_THROW(vok::Dechunked(raw, 1024, body), vok::EclSocketError) << raw.left(20).constData();
  }
  // Sizes are checked against the limit before their data arrives: 0x401 is 1025 bytes, over 1024
  // at once, and a 24-digit size cannot be held at all. 0x400 fills the 1024 exactly, so the next
  // one-byte chunk passes the limit.
  for (const QByteArray& raw : {QByteArray("401\r\n"), QByteArray("FFFFFFFFFFFFFFFFFFFFFFFF\r\n"),
                                "400\r\n" + QByteArray(1024, 'x') + "\r\n1\r\n"}) {
    EXPECT_THROW(vok::Dechunked(raw, 1024, body), vok::EclOversizeError) << raw.left(20).constData();
  }
}

// A small body that unpacks to 64 MB: decoding stops at the limit, so
// neither the time nor the memory grows with what the body would unpack to.
TEST(DecodedContent, StopsAtTheLimit) {
  // Each member holds 1 << 20 zero bytes, so the 64 members unpack to 64 << 20. A limit equal to
  // that passes, and one byte less raises.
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
