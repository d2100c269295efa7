#pragma once
// The picture formats the loader reads, in the fixed order the open dialog
// lists them: the formats with a reader of our own first, then those Qt's
// image readers offer on this machine.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace iv {

enum class PictureReader { Jpeg, Png, Jpeg2000, Qt };

struct PictureFormat {
  QString description;     // "JPEG"
  QStringList extensions;  // lower case, without the dot
  PictureReader reader;
  QByteArray qtFormat;  // the Qt reader's key (reader Qt only)
};

// Every readable format, in the fixed order.
const std::vector<PictureFormat>& PictureFormats();

// How to read one file: its reader and, for Qt's readers, the key that
// matches its extension.
struct ReaderChoice {
  PictureReader reader;
  QByteArray qtFormat;
  bool jp2Container = false;  // JPEG 2000 in the JP2 box format (.jp2)
};

// The reader for the file name's extension (letter case ignored), or none.
std::optional<ReaderChoice> ChooseReader(const QString& fileName);

// The same choice when it falls on a reader of our own (JPEG, PNG, JPEG
// 2000), else none. Asks nothing of Qt's image plugins, so it may be made,
// and the file read, before the application exists.
std::optional<ReaderChoice> ChooseOwnReader(const QString& fileName);

}  // namespace iv
