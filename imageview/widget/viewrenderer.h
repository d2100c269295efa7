#pragma once
// Draws a TImageView into an image of its client area: picture resampled
// by the view's zoom filter (the reduced copies and the last frame kept
// between calls), darkening outside the band, background, grid, band frame
// and the drag hint, in the device pixels of the screen (dpr of them to a
// logical pixel) so that a high-density screen shows the picture sharp.
// Only the region asked for is drawn; the image keeps the rest as drawn
// before (moved by Scroll).

#include "framecache.h"
#include "framecopy.h"
#include "imagememory.h"
#include "picturelevels.h"
#include "viewscene.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>

namespace iv {

class TImageView;

class ViewRenderer {
 public:
  // Draws `region` (logical client coordinates) of the view into the
  // image, which has the client's size in device pixels. With `window`,
  // the pixels drawn are put into the window image too (those it may take),
  // each row as soon as it is done.
  const QImage& Render(const TImageView& view, QSize client, double dpr, const QString& hint,
                       QPoint hintPos, const QRegion& region,
                       const WindowImage* window = nullptr);
  // The image drawn last. Its pixels lie in memory the renderer keeps and
  // draws the next frames into: a copy that must outlast the next Render
  // is a deep one (QImage::copy).
  const QImage& Shown() const { return fShown; }
  // Moves the pixels of the image by delta device pixels, as the screen's
  // are moved; the strip uncovered keeps no meaning until it is drawn.
  void Scroll(QPoint delta);
  // The scene `view` shows now, told apart from other scenes by its picture.
  ViewScene Scene(const TImageView& view, QSize client, double dpr, const QString& hint,
                  QPoint hintPos) const;
  // The image drawn last shows the picture as a quick preview: the reduced
  // copy its full quality needs is not built yet.
  bool ShowsPreview() const { return fFrames.IsPreview(); }
  // Builds what the preview lacked, unless the view shows another picture
  // by now; the next Render draws at full quality.
  void CompletePreview(const TImageView& view);
  // Spare time: builds the resampling kernels, readies the buffer of the
  // frames drawn at other scales and builds a little more of the reduced
  // copies a zoom-out of the picture drawn last would use, then, while the
  // view shows the picture's own pixels, draws a part of the frame the
  // view's next zoom-out step will show (client and dpr as for Render). False when
  // nothing is left to build, or the view shows another picture by now (its
  // next Render starts over).
  bool BuildAhead(const TImageView& view, QSize client, double dpr);
  // Lets go of the reduced copies, the frames kept and the copy of a picture
  // with alpha; the next Render takes the picture again.
  void Release();

 private:
  void TakePicture(const TImageView& view);

  PictureLevels fLevels;
  FrameCache fFrames;
  uint64_t fPictureKey = 0;
  QImage fPicture;  // the picture with its alpha channel merged in, when shown so
  ImageMemory fShownMemory;  // kept when the client area changes size
  QImage fShown;             // over fShownMemory
};

}  // namespace iv
