#pragma once
// TImageIO: loads picture files into an image view's current bitmap. The
// reader is chosen by the file name's extension alone (letter case ignored);
// content is never sniffed.

#include <QString>
#include <QStringList>

namespace iv {

class TImageView;
class TIVBitmap;

class TImageIO {
 public:
  explicit TImageIO(TImageView& view) : fView(view) {}

  // fileType -1 picks the reader by extension. Returns false at once for an
  // extension no reader takes (the picture stays as it was), false with the
  // picture as the reader left it for data it cannot decode, and true after
  // filling the view's picture with the file's first image and updating the
  // view (zoom and offsets unchanged). Throws EFOpenError
  // ("Cannot open file "%s". %s") for a file that cannot be opened.
  bool LoadFromFile(const QString& fileName, int fileType = -1);

  // Every extension a reader takes, lower case without the dot ("jpg", ...).
  static QStringList ReadableExtensions();
  // One "Description (*.a *.b)" entry per picture format, in a fixed order.
  static QStringList FormatFilters();
  // True when the extension of fileName is one the loader reads.
  static bool IsReadable(const QString& fileName);

 private:
  TImageView& fView;
};

// Decodes a picture file into a bitmap; the reader is chosen by extension.
// Same results as TImageIO::LoadFromFile, without touching any view.
// Safe on any thread, the GUI thread's work going on meanwhile: the path
// uses the codecs, QImage and QImageReader only, never QPixmap or another
// GUI-thread-only call (one bitmap per thread at a time). JPEG, PNG and
// JPEG 2000 need no application object; Qt's readers want the
// QGuiApplication to exist first (an SVG's text asks for its fonts).
bool LoadPictureFile(const QString& fileName, TIVBitmap& bitmap);

}  // namespace iv
