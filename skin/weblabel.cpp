/*
 * Shows a caption as plain text with a pointing-hand cursor and, on a left click, opens its stored
 * address through the desktop only when IsWebAddress accepts it.
 */
#include "skin/weblabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace skin {

namespace {

// Trimmed and parsed tolerantly, so the check and the opening see the same address.
QUrl WebUrl(const QString& url) { return QUrl(url.trimmed(), QUrl::TolerantMode); }

}  // namespace

bool IsWebAddress(const QString& url) {
  const QUrl address = WebUrl(url);
  const QString scheme = address.scheme().toLower();
  return address.isValid() && (scheme == u"http" || scheme == u"https") &&
         !address.host().isEmpty();
}

TWebLabel::TWebLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("LinkLabel"));
  setTextFormat(Qt::PlainText);
  setText(caption);
  setCursor(Qt::PointingHandCursor);
}

void TWebLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && IsWebAddress(fUrl)) QDesktopServices::openUrl(WebUrl(fUrl));
}

}  // namespace skin
