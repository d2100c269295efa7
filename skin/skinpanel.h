#pragma once
// TSkinPanel: the skinned tool panel. Its controls sit at fixed places;
// controls anchored to the right keep their distance from the right edge.
// A panel too narrow for all of them never draws one over another: the
// controls anchored to the right give way first, then the others, from the
// rightmost; the leftmost control always stays.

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
  void Relayout();

  QList<QPair<QWidget*, int>> fRightAnchored;
};

}  // namespace skin
