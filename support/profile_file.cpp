#include "profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <optional>

#include <unistd.h>

#include "errors.h"
#include "file_read_open.h"

namespace vok {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Fresh files that a write ended half-way (the program killed) left beside
// the settings file `target`, removed at the run's first write to it: the
// settings are written at every row step, and a write of this run that
// fails removes its own fresh file.
void RemoveLeftFreshFilesOnce(const QString& target) {
  static QMutex mutex;
  static QSet<QString> cleaned;
  const QMutexLocker lock(&mutex);
  if (cleaned.contains(target)) return;
  cleaned.insert(target);
  RemoveLeftFreshFiles(target);
}

bool IsQuoted(QStringView text) {
  return text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
         text.back() == text.front();
}

struct ParsedLine {
  bool blank = false;
  bool section = false;
  bool key = false;
  QString name;
  QString value;
};

// A line as text: bytes that are not UTF-8 read as U+FFFD, which only
// matters for the names and values found in such a line.
ParsedLine Parse(QByteArrayView bytes) {
  const QString line = QString::fromUtf8(bytes);
  const QStringView text = QStringView(line).trimmed();
  ParsedLine parsed;
  parsed.blank = text.isEmpty();
  if (text.startsWith(u'[')) {
    const qsizetype close = text.indexOf(u']');
    parsed.section = true;
    parsed.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed().toString();
    return parsed;
  }
  if (text.startsWith(u';') || text.startsWith(u'#')) return parsed;
  const qsizetype equals = text.indexOf(u'=');
  if (equals < 0) return parsed;
  parsed.key = true;
  parsed.name = text.left(equals).trimmed().toString();
  QStringView value = text.mid(equals + 1).trimmed();
  if (IsQuoted(value)) value = value.mid(1, value.size() - 2);
  parsed.value = value.toString();
  return parsed;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Length of a line's line break: "\r\n", "\n", "\r" or none.
qsizetype BreakSize(QByteArrayView line) {
  if (line.endsWith("\r\n")) return 2;
  return line.endsWith('\n') || line.endsWith('\r') ? 1 : 0;
}

// The value as it goes into its line: line breaks would split the line and
// are stored as blanks; blanks at the ends and quotes around the value would
// be lost on reading and are kept by quoting the value.
QString Stored(QString value) {
  value.replace(QLatin1String("\r\n"), QLatin1String(" "));
  value.replace(u'\r', u' ');
  value.replace(u'\n', u' ');
  if (value.trimmed() != value || IsQuoted(value)) return u'"' + value + u'"';
  return value;
}

// A file whose every write permission bit is clear counts as read-only, also
// for a user whom the system would let write it anyway.
bool Writable(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return true;
  constexpr QFileDevice::Permissions kAnyWrite =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  return info.isFile() && info.isWritable() && (info.permissions() & kAnyWrite);
}

// The file's bytes; nullopt when it is not a regular file, is too large or
// cannot be read. A missing file reads as empty.
std::optional<QByteArray> ReadCapped(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QByteArray();
  if (!info.isFile() || info.size() > kProfileMaxFileBytes) return std::nullopt;
  // Opened without waiting: a FIFO put in its place meanwhile is not read.
  const TReadOpen opened = OpenForReading(path);
  if (opened.handle < 0) return std::nullopt;
  QFile file;
  if (!file.open(opened.handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(opened.handle);
    return std::nullopt;
  }
  QByteArray bytes = file.read(kProfileMaxFileBytes + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > kProfileMaxFileBytes)
    return std::nullopt;
  return bytes;
}

}  // namespace

ProfileFile::ProfileFile(const QString& path) : fPath(path) {
  std::optional<QByteArray> bytes = ReadCapped(path);
  if (!bytes) {
    fReadable = false;
    return;
  }
  if (bytes->startsWith(kUtf8Bom)) {
    fBom = true;
    bytes->remove(0, kUtf8Bom.size());
  }
  fText = std::move(*bytes);
  const qsizetype end = fText.size();
  bool breakSeen = false;
  qsizetype start = 0;
  for (qsizetype i = 0; i < end; ++i) {
    if (fText[i] != '\n' && fText[i] != '\r') continue;
    if (fText[i] == '\r' && i + 1 < end && fText[i + 1] == '\n') ++i;
    fLines.push_back(LineAt(start, i + 1 - start));
    start = i + 1;
    if (!breakSeen) {  // the first line break is the one that new lines get
      const QByteArrayView first = Bytes(fLines.back());
      fLineBreak = first.last(BreakSize(first)).toByteArray();
      breakSeen = true;
    }
  }
  if (start < end) fLines.push_back(LineAt(start, end - start));
}

ProfileFile::Line ProfileFile::LineAt(qsizetype begin, qsizetype size) const {
  const ParsedLine parsed = Parse(QByteArrayView(fText).sliced(begin, size));
  Line line{begin, size, LineKind::Other, QString()};
  if (parsed.blank) line.kind = LineKind::Blank;
  if (parsed.section || parsed.key) {
    line.kind = parsed.section ? LineKind::Section : LineKind::Key;
    line.name = parsed.name;
  }
  return line;
}

ProfileFile::Line ProfileFile::Append(const QByteArray& bytes) {
  const qsizetype begin = fText.size();
  fText += bytes;
  return LineAt(begin, bytes.size());
}

ProfileFile::KeyPlace ProfileFile::Find(const QString& section, const QString& key) const {
  KeyPlace place;
  bool inSection = false;
  bool firstSection = false;
  for (qsizetype i = 0; i < qsizetype(fLines.size()); ++i) {
    const Line& line = fLines[size_t(i)];
    if (line.kind == LineKind::Section) {
      inSection = SameName(line.name, section);
      firstSection = inSection && place.insertAfter < 0;
      if (firstSection) place.insertAfter = i;
      continue;
    }
    if (!inSection) continue;
    if (line.kind == LineKind::Key && SameName(line.name, key)) {
      place.keyLine = i;
      return place;
    }
    if (firstSection && line.kind != LineKind::Blank) place.insertAfter = i;
  }
  return place;
}

void ProfileFile::EndWithBreak(qsizetype index) {
  Line& line = fLines[size_t(index)];
  if (BreakSize(Bytes(line)) == 0) line = Append(Bytes(line).toByteArray() + fLineBreak);
}

QString ProfileFile::Read(const QString& section, const QString& key, const QString& def) const {
  const KeyPlace place = Find(section, key);
  if (place.keyLine < 0) return def;
  QString value = Parse(Bytes(fLines[size_t(place.keyLine)])).value;
  if (value.size() > kProfileValueMaxLength) {
    value.truncate(kProfileValueMaxLength);
    if (value.back().isHighSurrogate()) value.chop(1);
  }
  return value;
}

void ProfileFile::Write(const QString& section, const QString& key, const QString& value) {
  const KeyPlace place = Find(section, key);
  const QByteArray text = (key + u'=' + Stored(value)).toUtf8();
  if (place.keyLine >= 0) {
    Line& old = fLines[size_t(place.keyLine)];
    const QByteArrayView oldBytes = Bytes(old);
    const QByteArray lineBreak = oldBytes.last(BreakSize(oldBytes)).toByteArray();
    old = Append(text + lineBreak);
    return;
  }
  if (place.insertAfter >= 0) {
    EndWithBreak(place.insertAfter);
    fLines.insert(fLines.begin() + place.insertAfter + 1, Append(text + fLineBreak));
    return;
  }
  if (!fLines.empty()) EndWithBreak(qsizetype(fLines.size()) - 1);
  fLines.push_back(Append((u'[' + section + u']').toUtf8() + fLineBreak));
  fLines.push_back(Append(text + fLineBreak));
}

QByteArray ProfileFile::Content() const {
  QByteArray bytes = fBom ? kUtf8Bom : QByteArray();
  for (const Line& line : fLines) bytes += Bytes(line);
  return bytes;
}

void ProfileFile::Commit(FlushToDisk flush) const {
  const QByteArray content = Content();
  // A file too large to be read again is never written.
  const bool fits = content.size() <= kProfileMaxFileBytes;
  if (fits && fReadable) RemoveLeftFreshFilesOnce(ReplacedFile(fPath));
  if (!fits || !fReadable || !Writable(fPath) || !ReplaceFileContent(fPath, content, flush))
    throw EIniFileException(UnableToWriteMessage(fPath));
}

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& def) {
  return ProfileFile(path).Read(section, key, def);
}

void WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
  ProfileFile file(path);
  file.Write(section, key, value);
  file.Commit(FlushToDisk::Yes);
}

}  // namespace vok
