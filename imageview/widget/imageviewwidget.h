#pragma once
// TImageViewWidget: draws a TImageView model and routes mouse, wheel and
// scroll-bar input to it. All state lives in the model; the widget keeps the
// model's outer size equal to its own.

#include "imageview/model/imageview.h"
#include "viewscene.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <memory>

namespace iv {

class ViewInput;
class ViewRenderer;

class TImageViewWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TImageViewWidget(QWidget* parent = nullptr);
  ~TImageViewWidget() override;

  TImageView& View() { return *fView; }
  const TImageView& View() const { return *fView; }
  // Lets go of what the view keeps to draw the picture quickly (reduced
  // copies, frames), as the window closes; a later paint builds it again.
  void ReleaseDisplayCopies();
  // What the view asked to paint again (its viewport's coordinates) and is
  // not painted yet.
  const QRegion& PendingRepaint() const { return fPendingRepaint; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Outer size and scroll-bar thickness to the model.
  void SyncBounds();
  // Scroll bars from the model's range, offsets and line steps.
  void SyncScrollBars();
  // Cursor, hint and scrolling at the edge after the input handled an event.
  void AfterInput();
  // Asks for the repaint of what changed on the screen since the last
  // request: the pixels already drawn are moved when the view scrolled, and
  // only the parts that show something new are drawn again. The window
  // paints them with whatever else waits, and hands the frame to the screen
  // in one piece.
  void RepaintChanges();
  // After a preview has been shown: builds what it lacked and draws the
  // full-quality frame, once the preview is on the screen.
  void ScheduleFullQuality();

  std::unique_ptr<TImageView> fView;
  std::unique_ptr<ViewInput> fInput;
  std::unique_ptr<ViewRenderer> fRenderer;
  QTimer fAutoScroll;
  // Builds the reduced copies of a picture drawn while nothing else waits.
  QTimer fBuildAhead;
  bool fFullQualityScheduled = false;
  QRegion fPendingRepaint;
  ViewScene fRequested;  // the scene the screen shows once the asked-for repaints are done
};

}  // namespace iv
