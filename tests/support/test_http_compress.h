#pragma once
// Compressed HTTP bodies for the request tests and the fuzz seeds.

#include <QByteArray>

namespace vok_test {

// `data` compressed by zlib: windowBits 15 gives a zlib stream, 15 + 16 a
// gzip member, -15 raw deflate.
QByteArray Compressed(const QByteArray& data, int windowBits);

}  // namespace vok_test
