/*
 * Loads pictures into TIVBitmaps and shows them in the image view. ChooseReader picks the reader
 * from the file name, PictureFile opens the file, and the open FILE goes to the JPEG, PNG, JPEG
 * 2000 or Qt reader, which fills the bitmap and returns a TPictureLoad. Clipboard images are
 * checked against the same memory cap before they are copied. TImageIO makes empty bitmaps at the
 * current layer's location and swaps a finished one into the view; its static lists follow
 * PictureFormats in its order.
 */
#include "imageio.h"

#include <QImage>

#include "imageview/model/imageview.h"
#include "jp2reader.h"
#include "jpegreader.h"
#include "picturefile.h"
#include "pictureformats.h"
#include "picturelimits.h"
#include "pngreader.h"
#include "qtreader.h"

namespace iv {

TPictureLoad LoadPictureFile(const QString& fileName, TIVBitmap& bitmap) {
  // The reader is chosen before the file is opened, so an unknown extension costs no open and
  // leaves the bitmap untouched.
  const std::optional<ReaderChoice> choice = ChooseReader(fileName);
  if (!choice) return TPictureLoad::Failed(TPictureFailure::UnreadableKind);
  const PictureFile file(fileName);
  if (file.Handle() == nullptr) return file.Failure();
  switch (choice->reader) {
    case PictureReader::Jpeg:
      return ReadJpeg(file.Handle(), bitmap);
    case PictureReader::Png:
      return ReadPng(file.Handle(), bitmap);
    case PictureReader::Jpeg2000:
      return ReadJpeg2000(file.Handle(), file.Size(), choice->jp2Container, bitmap);
    case PictureReader::Qt:
      return ReadWithQt(file.Handle(), choice->qtFormat, bitmap);
  }
  // Reached only for a reader value outside the cases above.
  return TPictureLoad::Failed(TPictureFailure::UnreadableKind);
}

TPictureLoad LoadPictureImage(const QImage& image, TIVBitmap& bitmap) {
  // The picture's pixel format as the copy makes it, and the converted
  // image the copy is made from, held beside it.
  const bool withAlpha = image.depth() != 1 && image.hasAlphaChannel();
  // A 1-bit image stays 1-bit; any other image is counted at 32 bits when it has alpha and at 24
  // bits when it has none.
  const int bits = image.depth() == 1 ? 1 : withAlpha ? 32 : 24;
  const int64_t shown = ShownPictureBytes(image.width(), image.height(), bits, withAlpha);
  const int64_t converted = PictureBytes(image.width(), image.height(), bits, false);
  // The copy and the converted image exist together, so their sum must fit the cap; a negative
  // size and a failed copy are both reported as TooLarge.
  if (shown < 0 || converted < 0 || !WithinPictureCap(shown + converted) ||
      !bitmap.CopyFromTBitmap(image))
    return TPictureLoad::TooLarge(image.width(), image.height());
  return TPictureLoad::Loaded();
}

std::unique_ptr<TIVBitmap> TImageIO::NewPicture() const {
  auto picture = std::make_unique<TIVBitmap>();
  // The empty picture starts at the shown picture's location.
  picture->SetLocation(fView.CurrentLayer().Bitmap->Location());
  return picture;
}

void TImageIO::ShowPicture(std::unique_ptr<TIVBitmap> picture) {
  std::unique_ptr<TIVBitmap>& shown = fView.CurrentLayer().Bitmap;
  // The location is read again when the pictures are swapped, not kept from NewPicture; the move
  // assignment destroys the old picture.
  picture->SetLocation(shown->Location());
  shown = std::move(picture);
  fView.Update();
}

QStringList TImageIO::ReadableExtensions() {
  QStringList extensions;
  for (const PictureFormat& format : PictureFormats()) extensions += format.extensions;
  return extensions;
}

QStringList TImageIO::FormatFilters() {
  QStringList filters;
  for (const PictureFormat& format : PictureFormats()) {
    QStringList patterns;
    for (const QString& extension : format.extensions) patterns += QStringLiteral("*.") + extension;
    // A format with the extensions jpg and jpeg gives "Description (*.jpg *.jpeg)".
    filters += QStringLiteral("%1 (%2)").arg(format.description, patterns.join(u' '));
  }
  return filters;
}

bool TImageIO::IsReadable(const QString& fileName) { return ChooseReader(fileName).has_value(); }

}  // namespace iv
