#include "http_body.h"

#include <zlib.h>

#include <QList>
#include <QStringDecoder>

#include "vok_cl.h"

namespace vok {

namespace {

constexpr int kGzipOrZlibWindow = 15 + 32;  // zlib detects either header
constexpr int kRawDeflateWindow = -15;

[[noreturn]] void Damaged() {
  throw EclSocketError(QStringLiteral("The compressed response body is damaged"));
}

// Inflates one stream after another until the input is used up (a gzip
// body may hold several members).
bool TryInflate(const QByteArray& input, int windowBits, QByteArray& output) {
  output.clear();
  z_stream stream{};
  if (inflateInit2(&stream, windowBits) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
  stream.avail_in = static_cast<uInt>(input.size());
  char buffer[16384];
  int status = Z_OK;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    output.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) break;
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status != Z_OK) break;
    if (stream.avail_in == 0 && stream.avail_out != 0) break;  // cut short
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

QByteArray Inflated(const QByteArray& input, bool allowRaw) {
  QByteArray output;
  if (TryInflate(input, kGzipOrZlibWindow, output)) return output;
  if (allowRaw && TryInflate(input, kRawDeflateWindow, output)) return output;
  Damaged();
}

QString Lines(const QString& text) {
  if (text.isEmpty()) return QString();
  QString result;
  result.reserve(text.size() + text.size() / 8 + 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      result += QLatin1String("\r\n");
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      result += c;
    }
  }
  if (!text.endsWith(u'\n') && !text.endsWith(u'\r')) result += QLatin1String("\r\n");
  return result;
}

}  // namespace

QByteArray DecodedContent(const QByteArray& body, const QByteArray& contentEncoding) {
  QList<QByteArray> codings = contentEncoding.split(',');
  QByteArray result = body;
  for (auto it = codings.rbegin(); it != codings.rend() && !result.isEmpty(); ++it) {
    const QByteArray coding = it->trimmed().toLower();
    if (coding.contains("gzip"))
      result = Inflated(result, false);
    else if (coding == "deflate")
      result = Inflated(result, true);
  }
  return result;
}

QString ResponseText(const QByteArray& body, bool decodeUtf8) {
  if (body.startsWith("\xEF\xBB\xBF")) return Lines(QString::fromUtf8(body.mid(3)));
  if (body.startsWith("\xFF\xFE"))
    return Lines(
        QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(body.mid(2)));
  if (body.startsWith("\xFE\xFF"))
    return Lines(
        QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(body.mid(2)));
  return Lines(decodeUtf8 ? QString::fromUtf8(body) : QString::fromLatin1(body));
}

}  // namespace vok
