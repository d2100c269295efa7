#pragma once
// The settings file's text layer: sections in square brackets, "key=value"
// lines below them, UTF-8 text. Section and key names match without regard
// to case; every other line (comments, blank lines, other sections and keys,
// lines that are not UTF-8) is kept byte for byte.
//
// A ProfileFile is one parsed copy of the file: it is read once, changed in
// memory, and written back as a whole in one step by Commit. A file that is
// not a regular file or is larger than kProfileMaxFileBytes is not read (it
// reads as empty) and is never replaced.

#include <QByteArray>
#include <QString>
#include <vector>

#include "file_replace.h"

namespace vok {

// The longest value a read returns; longer values come back cut.
inline constexpr int kProfileValueMaxLength = 2047;
// The largest settings file that is read; a larger one is left alone.
inline constexpr qsizetype kProfileMaxFileBytes = 1024 * 1024;

class ProfileFile {
 public:
  // Reads the file. A missing file is empty, and so is one that cannot be
  // read; the latter is never written.
  explicit ProfileFile(const QString& path);

  // The value of `key` in `section`, or `def` when the section or the key is
  // missing.
  QString Read(const QString& section, const QString& key, const QString& def) const;

  // Sets `key` in `section` to `value` in memory, adding the section and the
  // key as needed.
  void Write(const QString& section, const QString& key, const QString& value);

  // The file's new content: the lines as read, with the written ones changed.
  QByteArray Content() const;

  // Replaces the file by Content() in one step (ReplaceFileContent); the
  // run's first write to the file first removes the fresh files that earlier
  // writes ended half-way left beside it. Throws EIniFileException "Unable
  // to write to <path>" when the file cannot be replaced: it could not be
  // read, it is read-only, the new content is over kProfileMaxFileBytes, or
  // the system refuses; the file then keeps its old content.
  void Commit(FlushToDisk flush) const;

 private:
  enum class LineKind : unsigned char { Blank, Other, Section, Key };
  struct Line {
    qsizetype begin = 0;  // the line's bytes in fText, its line break included
    qsizetype size = 0;
    LineKind kind = LineKind::Other;
    QString name;  // of a section or a key
  };
  // Where a key lives: the index of its line, or where a new line for it goes.
  struct KeyPlace {
    qsizetype keyLine = -1;
    qsizetype insertAfter = -1;  // last non-blank line of the first matching section
  };

  QByteArrayView Bytes(const Line& line) const {
    return QByteArrayView(fText).sliced(line.begin, line.size);
  }
  Line LineAt(qsizetype begin, qsizetype size) const;
  Line Append(const QByteArray& bytes);  // adds the bytes to fText
  KeyPlace Find(const QString& section, const QString& key) const;
  void EndWithBreak(qsizetype line);

  QString fPath;
  bool fReadable = true;
  bool fBom = false;
  QByteArray fLineBreak = "\n";
  QByteArray fText;  // the file's bytes after the byte-order mark, then every line written since
  std::vector<Line> fLines;
};

// One read: ProfileFile(path).Read(section, key, def).
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& def);

// One write: sets the key and replaces the file, flushed to disk before the
// rename. Throws as ProfileFile::Commit does.
void WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

}  // namespace vok
