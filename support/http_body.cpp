/*
 * Reads an HTTP/1.1 answer in stages: ParseResponseHead splits the status line and fields,
 * Dechunked is called again with all bytes received after the head until the last chunk and
 * trailer are in, DecodedContent undoes the listed encodings from the last, and ResponseText turns
 * the bytes into text with CR LF line ends. Damaged input throws EclSocketError, and a stage that
 * would grow past maxSize throws EclOversizeError.
 */
#include "http_body.h"

#include <zlib.h>

#include <QList>

#include <cctype>

#include "vok_cl.h"

namespace vok {

namespace {

// Adding 32 to the 15-bit window lets inflateInit2 accept a gzip or a zlib header; the negative
// value below means deflate data with no header at all.
constexpr int kGzipOrZlibWindow = 15 + 32;  // zlib detects either header
constexpr int kRawDeflateWindow = -15;

[[noreturn]] void Damaged() { throw EclSocketError(CompressedBodyDamagedMessage()); }

[[noreturn]] void TooLarge(qsizetype maxSize) {
  throw EclOversizeError(DecodedBodyTooLargeMessage(maxSize));
}

// Inflates one stream after another until the input is used up (a gzip
// body may hold several members). False when the data are damaged or cut
// short; throws EclOversizeError once the output passes `maxSize`.
bool TryInflate(const QByteArray& input, int windowBits, qsizetype maxSize, QByteArray& output) {
  output.clear();
  z_stream stream{};
  if (inflateInit2(&stream, windowBits) != Z_OK) return false;
  // Runs inflateEnd on every way out of TryInflate, the TooLarge throw included.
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
    // Checked before the append, so output never grows past maxSize: with maxSize 65536 and 65000
    // bytes held, a pass that yields 1000 more throws.
    if (output.size() + produced > maxSize) TooLarge(maxSize);
    output.append(buffer, produced);
    // A stream ended with input left over: inflateReset starts the next gzip member on the same
    // z_stream, and its output joins what came before.
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) return true;
      if (inflateReset(&stream) != Z_OK) return false;
      continue;
    }
    if (status != Z_OK) return false;
    // All input used yet room left in the buffer means inflate wanted more data, and none will
    // come.
    if (stream.avail_in == 0 && stream.avail_out != 0) return false;  // cut short
  }
}

QByteArray Inflated(const QByteArray& input, bool allowRaw, qsizetype maxSize) {
  QByteArray output;
  // A deflate body sent with no zlib header fails the first pass and is tried again as raw
  // deflate; TryInflate clears output before each try.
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
    // For the units D800 then 0041, the output is a replacement character and then A, since 0041
    // is no low surrogate; D800 then DC00 stays one pair.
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

// The end of the line that starts at `from` ("\r\n" or "\n") and where the
// next line starts; -1 while the line is not whole.
qsizetype LineEnd(const QByteArray& data, qsizetype from, qsizetype& next) {
  const qsizetype lf = data.indexOf('\n', from);
  if (lf < 0) return -1;
  next = lf + 1;
  // For the bytes a, b, CR, LF read from 0: lf is 3, next is 4, and 2 is returned, so the CR is
  // never part of the line.
  return lf > from && data[lf - 1] == '\r' ? lf - 1 : lf;
}

[[noreturn]] void BadFraming() { throw EclSocketError(ChunkedBodyDamagedMessage()); }

// LineEnd for a chunk's size line or a trailer line: a line still not whole
// after this many bytes is damaged framing.
qsizetype SizeOrTrailerLineEnd(const QByteArray& data, qsizetype from, qsizetype& next) {
  constexpr qsizetype kLongestLine = 1024;
  const qsizetype end = LineEnd(data, from, next);
  // More than 1024 bytes with no LF can't be a size or trailer line, so the framing is called
  // damaged instead of waiting for more.
  if (end < 0 && data.size() - from > kLongestLine) BadFraming();
  return end;
}

// Each line comes out with CR LF: text split at LF, at CR LF or at a lone CR gives the same
// result, and a last line without an ending gets one.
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

QList<QByteArray> ResponseHead::Values(const QByteArray& name) const {
  QList<QByteArray> values;
  for (const auto& [field, value] : fields)
    if (field.compare(name, Qt::CaseInsensitive) == 0) values << value;
  return values;
}

QByteArray ResponseHead::Value(const QByteArray& name) const {
  const QList<QByteArray> values = Values(name);
  return values.isEmpty() ? QByteArray() : values.first();
}

ResponseHead ParseResponseHead(const QByteArray& head) {
  // QByteArray::split yields one element even for an empty head, so the first line is always there
  // to test.
  QList<QByteArray> lines = head.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  const QByteArray& statusLine = lines.first();
  // "HTTP/1.1 200 OK": the version, three digits, the reason phrase.
  const qsizetype space = statusLine.indexOf(' ');
  // For "HTTP/1.1 200 OK", space is 8, code is "200", the character at 12 is a blank, and the
  // reason is read from 13; a line that ends right after the code passes with an empty reason.
  const QByteArray code = space < 0 ? QByteArray() : statusLine.mid(space + 1, 3);
  bool isNumber = false;
  ResponseHead result;
  result.status = code.toInt(&isNumber);
  if (!statusLine.startsWith("HTTP/") || code.size() != 3 || !isNumber || result.status < 100 ||
      (statusLine.size() > space + 4 && statusLine[space + 4] != ' '))
    throw EclSocketError(NoHttpAnswerMessage());
  result.reason = statusLine.mid(space + 5).trimmed();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    // A line that starts with a blank or a tab is joined to the previous field's value with one
    // space; before any field it is read as a line of its own.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !result.fields.isEmpty()) {
      QByteArray& value = result.fields.last().second;
      value = (value + ' ' + line.trimmed()).trimmed();
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    result.fields.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  return result;
}

bool Dechunked(const QByteArray& raw, qsizetype maxSize, QByteArray& body) {
  body.clear();
  qsizetype at = 0;
  while (true) {
    qsizetype next = 0;
    const qsizetype end = SizeOrTrailerLineEnd(raw, at, next);
    if (end < 0) return false;
    // The chunk's size in hexadecimal, perhaps followed by ";extension".
    QByteArray sizeText = raw.mid(at, end - at);
    if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0) sizeText.truncate(semicolon);
    sizeText = sizeText.trimmed();
    qsizetype size = 0;
    for (const char digit : sizeText) {
      const auto c = static_cast<unsigned char>(digit);
      if (!std::isxdigit(c)) BadFraming();
      // Tested before each multiply, so size stays at most maxSize times 16 plus 15 and cannot
      // overflow; the check after the loop then catches anything past the limit.
      if (size > maxSize) TooLarge(maxSize);
      size = size * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    if (sizeText.isEmpty()) BadFraming();
    if (body.size() + size > maxSize) TooLarge(maxSize);
    at = next;
    if (size == 0) {
      // Trailer lines up to an empty one.
      while (true) {
        const qsizetype trailerEnd = SizeOrTrailerLineEnd(raw, at, next);
        if (trailerEnd < 0) return false;
        if (trailerEnd == at) return true;
        at = next;
      }
    }
    // The chunk's data are not all in yet; the next call parses again from the start, since body
    // is cleared on entry.
    if (raw.size() < at + size) return false;
    body.append(raw.constData() + at, size);
    at += size;
    const qsizetype dataEnd = LineEnd(raw, at, next);
    if (dataEnd < 0) {
      // With no LF yet, one byte may be a CR still waiting for its LF, but two or more bytes that
      // hold no LF can't be the line end after the data.
      if (raw.size() - at >= 2) BadFraming();
      return false;
    }
    if (dataEnd != at) BadFraming();
    at = next;
  }
}

QByteArray DecodedContent(const QByteArray& body, const QByteArray& contentEncoding,
                          qsizetype maxSize) {
  QList<QByteArray> codings = contentEncoding.split(',');
  QByteArray result = body;
  // Codings are listed in the order they were applied, so they are undone from the last: "deflate,
  // gzip" is gunzipped first, then inflated. An empty result ends the loop, since there is nothing
  // left to inflate.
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
  // A byte-order mark is tested before decodeUtf8 is looked at, so the mark wins over the caller's
  // choice.
  if (body.startsWith("\xEF\xBB\xBF")) return Lines(QString::fromUtf8(body.mid(3)));
  if (body.startsWith("\xFF\xFE")) return Lines(Utf16Text(body.mid(2), false));
  if (body.startsWith("\xFE\xFF")) return Lines(Utf16Text(body.mid(2), true));
  return Lines(decodeUtf8 ? QString::fromUtf8(body) : QString::fromLatin1(body));
}

}  // namespace vok
