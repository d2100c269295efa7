/*
 * Reads or writes a file's whole content through QFile; a failed open gives an empty array or
 * false, and a short write counts as a failure.
 */
#include "tests/common/filebytes.h"

#include <QFile>

namespace qvtest {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace qvtest
