#pragma once
// TImageIO: the image view's picture input: picture files decoded apart
// from the view, then shown in it. The reader is chosen by the file name's
// extension alone (letter case ignored); content is never sniffed.

#include <QString>
#include <QStringList>

#include <memory>

#include "pictureload.h"

class QImage;

namespace iv {

class TImageView;
class TIVBitmap;

class TImageIO {
 public:
  explicit TImageIO(TImageView& view) : fView(view) {}

  // An empty picture held as the view holds its pictures, to decode into.
  std::unique_ptr<TIVBitmap> NewPicture() const;

  // Makes `picture` (decoded by LoadPictureFile) the picture of the view's
  // current layer, held as the view holds its pictures, and updates the
  // view; zoom and offsets are not changed.
  void ShowPicture(std::unique_ptr<TIVBitmap> picture);

  // Every extension a reader takes, lower case without the dot ("jpg", ...).
  static QStringList ReadableExtensions();
  // One "Description (*.a *.b)" entry per picture format, in a fixed order.
  static QStringList FormatFilters();
  // True when the extension of fileName is one the loader reads.
  static bool IsReadable(const QString& fileName);

 private:
  TImageView& fView;
};

// Decodes a picture file into a bitmap, the file's first image; the reader
// is chosen by the file name's extension (letter case ignored), content is
// never sniffed. The result tells why there is no picture: an extension no
// reader takes (the bitmap untouched), a file that cannot be opened or is
// no regular file (refused before a byte is read, the open never waiting),
// data the reader cannot decode (the bitmap as the reader left it) or a
// picture over the memory cap.
// Safe on any thread, the GUI thread's work going on meanwhile: the path
// uses the codecs, QImage and QImageReader only, never QPixmap or another
// GUI-thread-only call (one bitmap per thread at a time). JPEG, PNG and
// JPEG 2000 need no application object; Qt's readers want the
// QGuiApplication to exist first (an SVG's text asks for its fonts).
TPictureLoad LoadPictureFile(const QString& fileName, TIVBitmap& bitmap);

// Copies a picture handed over whole (the clipboard's) into a bitmap: the
// same memory cap as for a picture file. TooLarge, with the image's size,
// when it does not fit or the memory cannot be had.
TPictureLoad LoadPictureImage(const QImage& image, TIVBitmap& bitmap);

}  // namespace iv
