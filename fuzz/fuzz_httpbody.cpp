// Arbitrary bytes as an HTTP response body under every Content-Encoding the
// request helper undoes: decoding may refuse them with the program's socket
// error, but never crash, pass its size limit or give malformed text.

#include "support/http_body.h"
#include "support/vok_cl.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qsizetype kLimit = 64 * 1024;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "malformed decoded body: %s\n", what);
  std::abort();
}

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

}  // namespace

// The first byte picks the Content-Encoding and the text decoding; the rest
// is the body as received.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kEncodings[] = {"",       "identity", "gzip",          "x-gzip",
                                           "deflate", "br",      "deflate, gzip", "gzip, gzip"};
  const QByteArray encoding = kEncodings[data[0] % 8];
  const bool decodeUtf8 = (data[0] & 0x80) != 0;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QByteArray decoded;
  try {
    decoded = vok::DecodedContent(body, encoding, kLimit);
  } catch (const vok::EclSocketError&) {
    return 0;  // damaged, cut short or over the limit: refused
  }
  Require(decoded.size() <= std::max(kLimit, body.size()), "decoded past the limit");
  CheckLines(vok::ResponseText(decoded, decodeUtf8));
  return 0;
}
