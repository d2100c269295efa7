#pragma once
// TSkinPanel: the skinned tool panel. Its controls sit at fixed places;
// controls anchored to the right keep their distance from the right edge.

#include <QFrame>
#include <QList>
#include <QPair>

namespace skin {

class TSkinPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TSkinPanel(QWidget* parent = nullptr);
  void AnchorRight(QWidget* child, int rightMargin);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QPair<QWidget*, int>> fRightAnchored;
};

}  // namespace skin
