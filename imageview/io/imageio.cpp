#include "imageio.h"

#include "imageview/model/imageview.h"
#include "jp2reader.h"
#include "jpegreader.h"
#include "picturefile.h"
#include "pictureformats.h"
#include "pngreader.h"
#include "qtreader.h"

namespace iv {

bool LoadPictureFile(const QString& fileName, TIVBitmap& bitmap) {
  const std::optional<ReaderChoice> choice = ChooseReader(fileName);
  if (!choice) return false;
  const PictureFile file(fileName);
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
  return false;
}

bool TImageIO::LoadFromFile(const QString& fileName, int fileType) {
  if (fileType != -1 || !IsReadable(fileName)) return false;
  const bool loaded = LoadPictureFile(fileName, *fView.IVBitmap());
  // A reader that failed half-way may have changed the picture as well: the
  // view takes in whatever the picture now is.
  fView.Update();
  return loaded;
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
    filters += QStringLiteral("%1 (%2)").arg(format.description, patterns.join(u' '));
  }
  return filters;
}

bool TImageIO::IsReadable(const QString& fileName) { return ChooseReader(fileName).has_value(); }

}  // namespace iv
