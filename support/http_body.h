#pragma once
// Turning an HTTP response body into the text the request helper delivers.

#include <QByteArray>
#include <QString>

namespace vok {

// Undoes the Content-Encoding (gzip, deflate, identity, applied in the order
// listed). Other encodings leave the bytes as they are. Throws EclSocketError
// when compressed data is damaged or cut short.
QByteArray DecodedContent(const QByteArray& body, const QByteArray& contentEncoding);

// A byte-order mark (UTF-8, UTF-16LE, UTF-16BE) selects its encoding and is
// dropped; otherwise UTF-8 when `decodeUtf8`, else Latin-1. The text's lines
// (split at CR LF, LF or CR) come back each followed by CR LF.
QString ResponseText(const QByteArray& body, bool decodeUtf8);

}  // namespace vok
