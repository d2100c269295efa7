#include "framecache.h"

#include "imagememory.h"
#include "parallelrows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace iv {
namespace {

int Wrap(int value, int length) {
  const int r = value % length;
  return r < 0 ? r + length : r;
}

}  // namespace

void ImageFrame::Read(int y, int x, int count, uint32_t* out) const {
  std::memcpy(out, fImage.constScanLine(y) + x * 4, size_t(count) * 4);
}

// Level 0 at scale 1: the picture's rows themselves.
class FrameCache::PictureFrame : public FrameRows {
 public:
  void Set(const PixelSource& source, const QRect& rect) {
    fSource = source;
    fRect = rect;
  }
  QRect Rect() const override { return fRect; }

  void Read(int y, int x, int count, uint32_t* out) const override {
    const uint8_t* in =
        fSource.Row(fRect.top() + y) + int64_t(fRect.left() + x) * fSource.bytesPerPixel;
    if (fSource.bytesPerPixel == 4) {
      std::memcpy(out, in, size_t(count) * 4);
      if (fSource.opaque)
        for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
      return;
    }
    ExpandBgr(in, count, reinterpret_cast<uint8_t*>(out));
  }

 private:
  PixelSource fSource;
  QRect fRect;
};

class FrameCache::RingFrame : public FrameRows {
 public:
  QRect Rect() const override { return fLast.rect; }

  void Read(int y, int x, int count, uint32_t* out) const override {
    const auto* row = reinterpret_cast<const uint32_t*>(
        fBuffer.constScanLine(Wrap(fLast.rect.top() + y - fOrigin.y(), fBuffer.height())));
    const int width = fBuffer.width();
    int column = Wrap(fLast.rect.left() + x - fOrigin.x(), width);
    while (count > 0) {
      const int run = std::min(count, width - column);
      std::memcpy(out, row + column, size_t(run) * 4);
      out += run;
      count -= run;
      column = 0;
    }
  }

  // Takes the rectangle of `request`; nothing is drawn yet (DrawPending).
  void Take(const PictureLevels& levels, const FrameRequest& request) {
    const QRect& rect = request.rect;
    if (fBuffer.size() != rect.size()) {
      Resize(rect.size());
      fValid = false;
    }
    // A preview keeps nothing once the copy it lacked can be read: every
    // pixel is drawn again.
    const bool upgrade = fPreview && levels.Readable(fMissingLevel);
    const QRect kept =
        fValid && !upgrade && request.SameScaleAs(fLast) ? rect & fLast.rect : QRect();
    fLast = request;
    fValid = true;
    if (kept.isEmpty()) {
      // Drawn afresh: the ring starts at the rectangle's corner, so that
      // the rectangle is resampled with no wrap to split it.
      fOrigin = rect.topLeft();
      fPreview = false;
      fPending = rect;
    } else {
      // What was still to be drawn and is still in sight, and the strips
      // around the kept part.
      fPending = (fPending & rect) + (QRegion(rect) - kept);
    }
  }

  // Draws the pixels of `needed` that are still to be drawn.
  void DrawPending(PictureLevels& levels, const QRegion& needed) {
    const QRegion now = fPending & needed;
    for (const QRect& part : now) Draw(levels, part);
    fPending -= now;
  }

  // The next `rows` rows of the rectangle that are still to be drawn.
  QRegion NextPendingRows(int rows) const {
    const QRect bounds = fPending.boundingRect();
    return fPending & QRect(bounds.left(), bounds.top(), bounds.width(), rows);
  }
  bool Pending() const { return !fPending.isEmpty(); }

  void Clear() {
    fValid = false;
    fPreview = false;
    fPending = QRegion();
    fBuffer = QImage();
    fMemory.Clear();
  }

  // Memory for a buffer of `size`, touched (on several threads: the system
  // hands out the pages at the first write, a few microseconds each),
  // unless the ring has as much already. Nothing in it counts as drawn.
  void Prepare(QSize size) {
    if (fMemory.Holds(size)) return;
    Resize(size);
    fValid = false;
    fPreview = false;
    fPending = QRegion();
    ParallelRows(size.height(), 64, [this](int begin, int end) {
      for (int y = begin; y < end; ++y) std::memset(fBuffer.scanLine(y), 0, fBuffer.bytesPerLine());
    });
  }

  bool IsPreview() const { return fPreview; }
  void CompletePreview(PictureLevels& levels) {
    if (fPreview) levels.ReadOnDemand(fMissingLevel);
  }

 private:
  // Resamples display pixels `part` into their places in the ring, in
  // pieces that do not wrap.
  void Draw(PictureLevels& levels, const QRect& part) {
    if (part.isEmpty()) return;
    int k = fLast.kernel == ResampleKernel::Nearest
                ? 0
                : levels.LevelFor(std::min(fLast.scaleX, fLast.scaleY));
    ResampleKernel kernel = fLast.kernel;
    if (!levels.Readable(k)) {
      fPreview = true;
      fMissingLevel = k;
      k = levels.BuiltLevelUpTo(k);
      kernel = ResampleKernel::Nearest;
    }
    const double factor = std::ldexp(1.0, k);
    PixelSource halved;
    const PixelSource source = levels.LevelOrHalving(k, halved);
    const int width = fBuffer.width();
    const int height = fBuffer.height();
    for (int y = part.top(); y <= part.bottom();) {
      const int rows = std::min(part.bottom() + 1 - y, height - Wrap(y - fOrigin.y(), height));
      for (int x = part.left(); x <= part.right();) {
        const int columns = std::min(part.right() + 1 - x, width - Wrap(x - fOrigin.x(), width));
        uint8_t* dest =
            fBuffer.scanLine(Wrap(y - fOrigin.y(), height)) + Wrap(x - fOrigin.x(), width) * 4;
        Resample(source, fLast.scaleX * factor, fLast.scaleY * factor, kernel,
                 QRect(x, y, columns, rows), dest, fBuffer.bytesPerLine());
        x += columns;
      }
      y += rows;
    }
  }

  // The buffer at `size`, in the memory it has when that is enough: frames
  // of other sizes (a zoom below the size of the client area) reuse the
  // pages already handed out.
  void Resize(QSize size) {
    fBuffer = fMemory.Image(size, QImage::Format_ARGB32_Premultiplied);
  }

  FrameRequest fLast;
  bool fValid = false;
  bool fPreview = false;
  int fMissingLevel = 0;  // the copy a preview lacked
  QPoint fOrigin;  // the display pixel at the buffer's first row and column
  QRegion fPending;  // display pixels of the rectangle not drawn yet
  QImage fBuffer;    // over fMemory
  ImageMemory fMemory;
};

FrameCache::FrameCache()
    : fRing(std::make_unique<RingFrame>()), fDirect(std::make_unique<PictureFrame>()) {}

FrameCache::~FrameCache() = default;

void FrameCache::Clear() { fRing->Clear(); }

void FrameCache::PrepareRing(QSize client) {
  if (!fRingShown && fDirect->Rect().size() == client) fRing->Prepare(client);
}

bool FrameCache::DrawAhead(PictureLevels& levels, const FrameRequest& request, int rows) {
  const bool readable =
      request.kernel == ResampleKernel::Nearest ||
      levels.Readable(levels.LevelFor(std::min(request.scaleX, request.scaleY)));
  if (fRingShown || !readable || request.rect.isEmpty()) return false;
  fRing->Take(levels, request);
  fRing->DrawPending(levels, fRing->NextPendingRows(rows));
  return fRing->Pending();
}

bool FrameCache::IsPreview() const { return fRingShown && fRing->IsPreview(); }

void FrameCache::CompletePreview(PictureLevels& levels) {
  if (IsPreview()) fRing->CompletePreview(levels);
}

const FrameRows& FrameCache::Render(PictureLevels& levels, const FrameRequest& request) {
  const PixelSource& picture = levels.Level(0);
  if (request.scaleX == 1.0 && request.scaleY == 1.0 &&
      QRect(0, 0, picture.width, picture.height).contains(request.rect)) {
    fDirect->Set(picture, request.rect);
    fRingShown = false;
    return *fDirect;
  }
  fRing->Take(levels, request);
  fRing->DrawPending(levels, request.rect);
  fRingShown = true;
  return *fRing;
}

}  // namespace iv
