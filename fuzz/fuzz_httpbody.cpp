// Arbitrary bytes as an HTTP response head and body, chunked or not, under
// every Content-Encoding the request helper undoes: reading may refuse them
// with the program's socket error, but never crash, pass its size limit or
// give malformed text.

#include "fuzz_require.h"
#include "support/http_body.h"
#include "support/vok_cl.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

constexpr qsizetype kLimit = 64 * 1024;

constexpr fuzz::Checks Require("malformed decoded body");

// The text comes as CR LF lines: every CR followed by LF, every LF after a
// CR, the last line ended, and no lone UTF-16 surrogate.
void CheckLines(const QString& text) {
  if (text.isEmpty()) return;
  Require(text.endsWith(QLatin1String("\r\n")), "last line unended");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') Require(i + 1 < text.size() && text[i + 1] == u'\n', "lone CR");
    if (c == u'\n') Require(i > 0 && text[i - 1] == u'\r', "lone LF");
    if (c.isHighSurrogate())
      Require(i + 1 < text.size() && text[i + 1].isLowSurrogate(), "lone high surrogate");
    if (c.isLowSurrogate()) Require(i > 0 && text[i - 1].isHighSurrogate(), "lone low surrogate");
  }
}

// The bytes up to a blank line as a response head.
void ReadHead(const QByteArray& bytes) {
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  if (end < 0) return;
  try {
    const vok::ResponseHead head = vok::ParseResponseHead(bytes.left(end));
    Require(head.status >= 100 && head.status <= 999, "status out of range");
  } catch (const vok::EclSocketError&) {
  }
}

}  // namespace

// The first byte picks the Content-Encoding (bits 0-2), chunked framing
// (bit 6) and the text decoding (bit 7); the rest is the body as received.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kEncodings[] = {"",       "identity", "gzip",          "x-gzip",
                                           "deflate", "br",      "deflate, gzip", "gzip, gzip"};
  const QByteArray encoding = kEncodings[data[0] % 8];
  const bool chunked = (data[0] & 0x40) != 0;
  const bool decodeUtf8 = (data[0] & 0x80) != 0;
  QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  ReadHead(body);
  QByteArray decoded;
  try {
    if (chunked) {
      QByteArray joined;
      if (!vok::Dechunked(body, kLimit, joined)) return 0;  // more would be needed
      Require(joined.size() <= kLimit, "chunks joined past the limit");
      body = joined;
    }
    decoded = vok::DecodedContent(body, encoding, kLimit);
  } catch (const vok::EclSocketError&) {
    return 0;  // damaged, cut short or over the limit: refused
  }
  Require(decoded.size() <= std::max(kLimit, body.size()), "decoded past the limit");
  CheckLines(vok::ResponseText(decoded, decodeUtf8));
  return 0;
}
