// vok_cl: the program's HTTP client. It holds the one routine that sends
// an HTTP request and returns the answer's text (the update check fetches
// the version file with it), and the two errors it raises: an HTTP status
// of 400 or more, and a network failure.
#pragma once
// One complete HTTP request (GET, or POST with a text body), run to its end
// in a local event loop so the program's windows keep working meanwhile.

#include "support/errors.h"

#include <QString>

namespace vok {

// A final status of 400 or more (also a 16th redirect or a redirect
// without a usable address): the status line as message, the status code.
class EclHttpError : public Exception {
 public:
  EclHttpError(const QString& message, int errorCode) : Exception(message), fErrorCode(errorCode) {}
  int ErrorCode() const { return fErrorCode; }

 private:
  int fErrorCode;
};

// A network failure: name resolution, connection, a wait over the time-out.
class EclSocketError : public Exception {
  using Exception::Exception;
};

// A request given up before its answer was whole because every event loop
// was told to end (the program is quitting). Nothing of the answer is
// delivered.
class EclCancelledError : public EclSocketError {
  using EclSocketError::EclSocketError;
};

// An answer whose header or body (as sent or decoded) passes the request's
// size limits; the transfer is broken off there.
class EclOversizeError : public EclSocketError {
  using EclSocketError::EclSocketError;
};

// Response receives the body as text, every line followed by CR LF; it is
// assigned only after a successful transfer.
void HttpRequest(const QString& Url, const QString& Referer, bool DecodeUtf8, bool IsPost,
                 const QString& ProxyHost, const QString& ProxyPort, const QString& PostData,
                 const QString& ExtraHeader, QString& Response);

}  // namespace vok
