#pragma once
// Draws a TImageView into an image of its client area: picture resampled
// by the view's zoom filter (the reduced copies and the last frame kept
// between calls), darkening outside the band, background, grid, band frame
// and the drag hint.

#include "framecache.h"
#include "picturelevels.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>

namespace iv {

class TImageView;

class ViewRenderer {
 public:
  const QImage& Render(const TImageView& view, QSize client, const QString& hint,
                       QPoint hintPos);
  // The image drawn last.
  const QImage& Shown() const { return fShown; }
  // The image drawn last shows the picture as a quick preview: the reduced
  // copy its full quality needs is not built yet.
  bool ShowsPreview() const { return fFrames.IsPreview(); }
  // Builds what the preview lacked, unless the view shows another picture
  // by now; the next Render draws at full quality.
  void CompletePreview(const TImageView& view);

 private:
  void TakePicture(const TImageView& view);

  PictureLevels fLevels;
  FrameCache fFrames;
  uint64_t fPictureKey = 0;
  QImage fPicture;  // the picture with its alpha channel merged in, when shown so
  QImage fShown;
};

}  // namespace iv
