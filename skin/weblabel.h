#pragma once
// TWebLabel: the skinned link label. A left click opens its address in the
// browser when it is a web address; any other address (or none) does nothing.

#include <QLabel>

class QMouseEvent;

namespace skin {

// Whether a link may open `url`: only an http or https address with a host
// (blanks around it are ignored).
bool IsWebAddress(const QString& url);

class TWebLabel : public QLabel {
  Q_OBJECT

 public:
  TWebLabel(const QString& caption, QWidget* parent);

  QString Url() const { return fUrl; }
  void SetUrl(const QString& url) { fUrl = url; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString fUrl;
};

}  // namespace skin
