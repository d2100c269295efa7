#pragma once
// TImageViewWidget: draws a TImageView model and routes mouse, wheel and
// scroll-bar input to it. All state lives in the model; the widget keeps the
// model's outer size equal to its own.

#include "imageview/model/imageview.h"

#include <QAbstractScrollArea>

#include <memory>

namespace iv {

class TImageViewWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TImageViewWidget(QWidget* parent = nullptr);
  ~TImageViewWidget() override;

  TImageView& View() { return *fView; }
  const TImageView& View() const { return *fView; }

 private:
  std::unique_ptr<TImageView> fView;
};

}  // namespace iv
