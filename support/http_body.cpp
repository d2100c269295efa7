#include "http_body.h"

#include <zlib.h>

#include <QList>

#include "vok_cl.h"

namespace vok {

namespace {

constexpr int kGzipOrZlibWindow = 15 + 32;  // zlib detects either header
constexpr int kRawDeflateWindow = -15;

[[noreturn]] void Damaged() {
  throw EclSocketError(QStringLiteral("The compressed response body is damaged"));
}

[[noreturn]] void TooLarge(qsizetype maxSize) {
  throw EclOversizeError(
      QStringLiteral("The decoded response body is larger than %1 bytes").arg(maxSize));
}

// Inflates one stream after another until the input is used up (a gzip
// body may hold several members). False when the data are damaged or cut
// short; throws EclOversizeError once the output passes `maxSize`.
bool TryInflate(const QByteArray& input, int windowBits, qsizetype maxSize, QByteArray& output) {
  output.clear();
  z_stream stream{};
  if (inflateInit2(&stream, windowBits) != Z_OK) return false;
  struct End {
    z_stream& s;
    ~End() { inflateEnd(&s); }
  } end{stream};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
  stream.avail_in = static_cast<uInt>(input.size());
  char buffer[16384];
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int status = inflate(&stream, Z_NO_FLUSH);
    const auto produced = static_cast<qsizetype>(sizeof buffer - stream.avail_out);
    if (output.size() + produced > maxSize) TooLarge(maxSize);
    output.append(buffer, produced);
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) return true;
      if (inflateReset(&stream) != Z_OK) return false;
      continue;
    }
    if (status != Z_OK) return false;
    if (stream.avail_in == 0 && stream.avail_out != 0) return false;  // cut short
  }
}

QByteArray Inflated(const QByteArray& input, bool allowRaw, qsizetype maxSize) {
  QByteArray output;
  if (TryInflate(input, kGzipOrZlibWindow, maxSize, output)) return output;
  if (allowRaw && TryInflate(input, kRawDeflateWindow, maxSize, output)) return output;
  Damaged();
}

// UTF-16 in the given byte order; a lone surrogate becomes one replacement
// character and the unit after it is read on its own.
QString Utf16Text(const QByteArray& bytes, bool bigEndian) {
  const qsizetype units = bytes.size() / 2;
  QString text;
  text.reserve(units + (bytes.size() % 2));
  const auto unitAt = [&](qsizetype i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t unit = unitAt(i);
    if (QChar::isHighSurrogate(unit) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
      text += QChar(unit);
      text += QChar(unitAt(++i));
    } else if (QChar::isSurrogate(unit)) {
      text += QChar(QChar::ReplacementCharacter);
    } else {
      text += QChar(unit);
    }
  }
  if (bytes.size() % 2) text += QChar(QChar::ReplacementCharacter);  // a half unit at the end
  return text;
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

QByteArray DecodedContent(const QByteArray& body, const QByteArray& contentEncoding,
                          qsizetype maxSize) {
  QList<QByteArray> codings = contentEncoding.split(',');
  QByteArray result = body;
  for (auto it = codings.rbegin(); it != codings.rend() && !result.isEmpty(); ++it) {
    const QByteArray coding = it->trimmed().toLower();
    if (coding == "gzip" || coding == "x-gzip")
      result = Inflated(result, false, maxSize);
    else if (coding == "deflate")
      result = Inflated(result, true, maxSize);
  }
  return result;
}

QString ResponseText(const QByteArray& body, bool decodeUtf8) {
  if (body.startsWith("\xEF\xBB\xBF")) return Lines(QString::fromUtf8(body.mid(3)));
  if (body.startsWith("\xFF\xFE")) return Lines(Utf16Text(body.mid(2), false));
  if (body.startsWith("\xFE\xFF")) return Lines(Utf16Text(body.mid(2), true));
  return Lines(decodeUtf8 ? QString::fromUtf8(body) : QString::fromLatin1(body));
}

}  // namespace vok
