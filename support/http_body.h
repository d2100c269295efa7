#pragma once
// Turning an HTTP response body into the text the request helper delivers.

#include <QByteArray>
#include <QString>

namespace vok {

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
