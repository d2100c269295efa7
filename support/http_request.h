#pragma once
// The HTTP request behind HttpRequest, with its network time-out as a
// parameter.

#include <QString>

namespace vok {

struct HttpRequestOptions {
  QString url;
  QString referer;  // empty: no Referer header
  bool decodeUtf8 = true;
  bool isPost = false;
  QString proxyHost;      // empty: no proxy
  QString proxyPort;      // decimal text; not a number: port 0
  QString postData;       // sent as Latin-1 with a POST
  QString extraHeader;    // one "Name: value" line; empty: none
  int timeoutMs = 15000;  // longest wait on the network without progress
  // The longest answer accepted: its status and header lines together, and
  // its body both as sent (chunk framing included) and decoded. A longer
  // answer raises EclOversizeError as soon as a limit is passed.
  qsizetype maxHeaderBytes = 16 * 1024;
  qsizetype maxBodyBytes = 64 * 1024;
};

// The inner limit on redirects followed; one more raises EclHttpError.
inline constexpr int kMaxRedirects = 15;

// Runs the request to its end in a local event loop and returns the body as
// text (see ResponseText). Throws EclHttpError for a final status of 400 or
// more, too many redirects or a redirect without a usable address,
// EclSocketError for network failures and time-outs, EclOversizeError
// (breaking the transfer off at once) for an answer over the size limits,
// and EclCancelledError when the event loops are told to end (the program
// quits) before the answer is whole.
QString PerformHttpRequest(const HttpRequestOptions& options);

}  // namespace vok
