#pragma once
// The program's exception classes. Every failure is an exception carrying a
// message fit to show the user as it is.

#include <QString>

#include <stdexcept>

namespace vok {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const QString& message)
      : std::runtime_error(message.toStdString()), fMessage(message) {}
  const QString& Message() const { return fMessage; }

 private:
  QString fMessage;
};

// "Unable to write to %s": a settings write the system refused.
class EIniFileException : public Exception {
  using Exception::Exception;
};
// "Cannot create file "%s". %s"
class EFCreateError : public Exception {
  using Exception::Exception;
};
// "Cannot open file "%s". %s"
class EFOpenError : public Exception {
  using Exception::Exception;
};
// "Stream read error" and the readers' messages for damaged data.
class EReadError : public Exception {
  using Exception::Exception;
};
// "Stream write error"
class EWriteError : public Exception {
  using Exception::Exception;
};

// The file errors' messages, with the system's reason for errno `error`.
QString CannotCreateFileMessage(const QString& path, int error);
QString CannotOpenFileMessage(const QString& path, int error);

}  // namespace vok
