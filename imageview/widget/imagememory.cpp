/*
 * Keeps one block of bytes for images of changing sizes. Image wraps it without copying, so a
 * larger Reserve invalidates images handed out earlier.
 */
#include "imagememory.h"

namespace iv {

void ImageMemory::Reserve(QSize size) {
  if (Holds(size)) return;
  fCapacity = BytesFor(size);
  fMemory = std::make_unique_for_overwrite<uint8_t[]>(fCapacity);
}

QImage ImageMemory::Image(QSize size, QImage::Format format) {
  if (size.isEmpty()) return QImage();
  Reserve(size);
  return QImage(fMemory.get(), size.width(), size.height(), size.width() * 4, format);
}

void ImageMemory::Clear() {
  fMemory.reset();
  fCapacity = 0;
}

}  // namespace iv
