#pragma once
// The program's exception classes. Every failure is an exception carrying a
// message fit to show the user as it is.

// The messages they carry.
#include "support/messages.h"

#include <QString>

#include <exception>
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
// A read cut short and the readers' messages for damaged data.
class EReadError : public Exception {
  using Exception::Exception;
};
// A write that did not go through.
class EWriteError : public Exception {
  using Exception::Exception;
};

// The message of any failure, as the error box shows it: the program's own
// exceptions carry theirs; a lack of memory is told in the program's words.
QString ErrorMessage(const std::exception& error);

}  // namespace vok
