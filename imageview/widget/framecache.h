#pragma once
// The picture as last drawn: the resampled display pixels of the visible
// rectangle at one scale, kept in a buffer that wraps around in both
// directions (display pixel X, Y lives at column (X - X0) mod width, row
// (Y - Y0) mod height, X0, Y0 the corner of the last rectangle drawn
// afresh). Asked for another rectangle of the same size, picture and scale
// (a scroll), the pixels both rectangles share are already in place and
// only the uncovered strips are resampled; pixels drawn ahead in spare time
// (DrawAhead) count as kept as well. At scale 1 the picture's own
// rows are read where the rectangle lies inside the picture.
//
// A reduced copy that is not built yet but lies one halving past a built
// one is read straight from the rows it halves, as the frame reads them:
// the same pixels, and only the part of the copy the frame shows. When the
// copy a frame needs lies further away and building it would hold the
// frame up, the frame is first drawn quickly (nearest pixel from the
// closest copy that is built) and marked as a preview; after
// CompletePreview, the next Render draws the same rectangle at full
// quality, and so does every frame after it that needs the copy, reading
// it as it is read one halving away until it is built (ahead, a part at a
// time). Both lie on the same display pixels, so the full-quality frame
// replaces the preview without moving anything.

#include "picturelevels.h"

#include <QImage>
#include <QRect>

#include <cstdint>

namespace iv {

// The display pixels of a rectangle, row by row.
class FrameRows {
 public:
  virtual ~FrameRows() = default;
  // Display coordinates of the rectangle.
  virtual QRect Rect() const = 0;
  // Columns x .. x + count - 1 of row y (both counted from the rectangle's
  // corner) as 32-bit premultiplied pixels.
  virtual void Read(int y, int x, int count, uint32_t* out) const = 0;
};

// The rows of a 32-bit premultiplied image, its corner at display (0, 0).
class ImageFrame : public FrameRows {
 public:
  explicit ImageFrame(QImage image) : fImage(std::move(image)) {}
  QRect Rect() const override { return fImage.rect(); }
  void Read(int y, int x, int count, uint32_t* out) const override;

 private:
  QImage fImage;
};

struct FrameRequest {
  uint64_t picture = 0;  // identifies the picture the levels hold
  double scaleX = 1.0;   // display pixels per picture pixel
  double scaleY = 1.0;
  ResampleKernel kernel = ResampleKernel::Lanczos3;
  QRect rect;            // display coordinates of the whole zoomed picture

  bool SameScaleAs(const FrameRequest& other) const {
    return picture == other.picture && scaleX == other.scaleX && scaleY == other.scaleY &&
           kernel == other.kernel;
  }
};

class FrameCache {
 public:
  FrameCache();
  ~FrameCache();
  FrameCache(const FrameCache&) = delete;
  FrameCache& operator=(const FrameCache&) = delete;

  // The display pixels of request.rect; valid until the next call.
  const FrameRows& Render(PictureLevels& levels, const FrameRequest& request);
  void Clear();

  // Spare time: while the picture's own rows fill the whole client area
  // (`client` device pixels), readies the buffer of the frames drawn at
  // other scales: a zoom whose picture still fills the area draws a frame
  // of that size, a smaller frame draws into the same memory. Nothing is
  // drawn; the ring's first frame is drawn whole, as ever.
  void PrepareRing(QSize client);

  // Spare time, while the ring is not what Render returned last: draws up
  // to `rows` more rows of the frame of `request` into it, so that a frame
  // asked for later at that scale finds them in place (a zoom-out the user
  // is likely to ask for). Nothing is drawn as a preview. False when
  // nothing of that frame is left to draw, or nothing may be drawn now.
  bool DrawAhead(PictureLevels& levels, const FrameRequest& request, int rows);

  // The frame drawn last is a preview.
  bool IsPreview() const;
  // Frames are drawn at full quality from now on, even while the reduced
  // copy the preview lacked is not built yet.
  void CompletePreview(PictureLevels& levels);

 private:
  class RingFrame;
  class PictureFrame;

  std::unique_ptr<RingFrame> fRing;
  std::unique_ptr<PictureFrame> fDirect;
  bool fRingShown = false;  // the last Render returned the ring
};

}  // namespace iv
