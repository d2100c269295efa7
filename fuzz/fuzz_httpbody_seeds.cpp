// Writes a few HTTP bodies, one file each, into the folder given: the seed
// corpus of the body decoder fuzz target. Each starts with the byte that
// picks the encoding (see fuzz_httpbody.cpp; bit 6: chunked, bit 7: UTF-8).

#include "tests/support/test_http_compress.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

using vok_test::Compressed;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const QByteArray text = "bin=1004\r\nver=1.4\nurl=http://q.example/\r";
  const QByteArray utf16le("\xFF\xFE" "b\0i\0n\0=\0" "1\0\n\0\x00\xD8", 16);
  const QByteArray utf16be("\xFE\xFF\0b\0i\0n\0=\0" "1\0\r\xDC\x00", 16);
  const struct {
    const char* name;
    char encoding;  // index into the target's encodings, bit 7: UTF-8
    QByteArray body;
  } seeds[] = {
      {"plain", char(0x80), text},
      {"latin1", 0, "bin=1004\xD0\x96\n"},
      {"utf16le", char(0x81), utf16le},
      {"utf16be", char(0x81), utf16be},
      {"gzip", char(0x82), Compressed(text, 31)},
      {"xgzip_members", char(0x83), Compressed("bin=1004\n", 31) + Compressed("ver=1.4\n", 31)},
      {"zlib", char(0x84), Compressed(text, 15)},
      {"raw_deflate", char(0x84), Compressed(text, -15)},
      {"deflate_then_gzip", char(0x86), Compressed(Compressed(text, 15), 31)},
      {"zeros", char(0x82), Compressed(QByteArray(1 << 16, '\0'), 31)},
      {"chunked", char(0xC0), "4\r\nbin=\r\n4;x=1\r\n1004\r\n0\r\nX-T: 1\r\n\r\n"},
      {"head", char(0x80), "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX: a\r\n b\r\n\r\nabc"},
  };
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  for (const auto& seed : seeds) {
    QFile file(dir.filePath(QString::fromLatin1(seed.name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1, seed.encoding) + seed.body) < 0)
      return 1;
  }
  return 0;
}
