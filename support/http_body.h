#pragma once
// Reading an HTTP/1.1 response as it arrives: its head, its chunked body,
// its Content-Encoding, and the text the request helper delivers.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vok {

struct ResponseHead {
  int status = 0;
  QByteArray reason;
  QList<QPair<QByteArray, QByteArray>> fields;  // names as sent, values trimmed
  // Every value of the field `name` (any letter case), in order.
  QList<QByteArray> Values(const QByteArray& name) const;
  // The first value of `name`; empty when there is none.
  QByteArray Value(const QByteArray& name) const;
};

// Parses the head of a response: `head` holds the status line and the header
// lines, without the blank line that ends them. Lines may end in CR LF or LF;
// a line that starts with a blank continues the one before. Throws
// EclSocketError when the first line is no HTTP status line.
ResponseHead ParseResponseHead(const QByteArray& head);

// Reassembles a chunked body from `raw`, everything received after the head
// so far. True once the last chunk and the trailer have arrived, with the
// body in `body`; false while more is needed. Throws EclSocketError when the
// framing is damaged, and EclOversizeError as soon as the body would pass
// `maxSize` bytes.
bool Dechunked(const QByteArray& raw, qsizetype maxSize, QByteArray& body);

// Undoes the Content-Encoding (gzip or x-gzip, deflate, identity, applied in
// the order listed). Other encodings leave the bytes as they are. A gzip body
// may hold several members, all of them decoded. Throws EclSocketError when
// compressed data is damaged or cut short, and EclOversizeError as soon as a
// decoded stage would pass `maxSize` bytes: decoding stops there.
QByteArray DecodedContent(const QByteArray& body, const QByteArray& contentEncoding,
                          qsizetype maxSize);

// A byte-order mark (UTF-8, UTF-16LE, UTF-16BE) selects its encoding and is
// dropped; otherwise UTF-8 when `decodeUtf8`, else Latin-1. Undecodable bytes
// and lone UTF-16 surrogates each become one replacement character, and the
// text around them stays as it is. The text's lines (split at CR LF, LF or
// CR) come back each followed by CR LF.
QString ResponseText(const QByteArray& body, bool decodeUtf8);

}  // namespace vok
