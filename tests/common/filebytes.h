#pragma once
// A file's whole content, read and written in one call.

#include <QByteArray>
#include <QString>

namespace qvtest {

// The whole content of a file; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Makes `bytes` the whole content of a file; false when it cannot be written.
bool WriteBytes(const QString& path, const QByteArray& bytes);

}  // namespace qvtest
