#include "errors.h"

#include <QFileInfo>

#include <cstring>

namespace vok {

namespace {

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

QString Expanded(const QString& path) {
  return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

}  // namespace

QString CannotCreateFileMessage(const QString& path, int error) {
  return QStringLiteral("Cannot create file \"%1\". %2").arg(Expanded(path), SystemReason(error));
}

QString CannotOpenFileMessage(const QString& path, int error) {
  return QStringLiteral("Cannot open file \"%1\". %2").arg(Expanded(path), SystemReason(error));
}

}  // namespace vok
