#pragma once
// Memory for 32-bit images whose size changes now and then (a frame, or
// the client area when scroll bars come or go): an image of a new size is
// laid over the memory the last one had when that is enough, so that the
// pages the system already handed out (slowly, at the first write of
// each) are used again.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace iv {

class ImageMemory {
 public:
  // An image of `size` 32-bit pixels in `format` over the memory, which
  // grows when it is too small; the previous image's pixels keep no
  // meaning. The memory lives until Clear, or until it grows.
  QImage Image(QSize size, QImage::Format format);
  // Grows the memory to hold an image of `size`, for images to come.
  void Reserve(QSize size);
  // The memory holds an image of `size` without growing.
  bool Holds(QSize size) const { return BytesFor(size) <= fCapacity; }
  void Clear();

 private:
  static size_t BytesFor(QSize size) {
    return size.isEmpty() ? 0 : size_t(size.width()) * 4 * size_t(size.height());
  }

  std::unique_ptr<uint8_t[]> fMemory;
  size_t fCapacity = 0;  // bytes of fMemory
};

}  // namespace iv
