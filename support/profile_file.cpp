#include "profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>
#include <vector>

#include "errors.h"

namespace vok {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The file as lines, each with its own line break (the last may have none).
struct ProfileText {
  bool bom = false;
  std::vector<QString> lines;
  QString lineBreak = QStringLiteral("\n");
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  QString name;
  QString value;
};

bool IsQuoted(QStringView text) {
  return text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
         text.back() == text.front();
}

ParsedLine Parse(QStringView line) {
  const QStringView text = line.trimmed();
  ParsedLine parsed;
  if (text.startsWith(u'[')) {
    const qsizetype close = text.indexOf(u']');
    parsed.kind = LineKind::Section;
    parsed.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed().toString();
    return parsed;
  }
  if (text.startsWith(u';') || text.startsWith(u'#')) return parsed;
  const qsizetype equals = text.indexOf(u'=');
  if (equals < 0) return parsed;
  parsed.kind = LineKind::Key;
  parsed.name = text.left(equals).trimmed().toString();
  QStringView value = text.mid(equals + 1).trimmed();
  if (IsQuoted(value)) value = value.mid(1, value.size() - 2);
  parsed.value = value.toString();
  return parsed;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

std::vector<QString> SplitKeepingBreaks(const QString& text) {
  std::vector<QString> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' && text[i] != u'\r') continue;
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.push_back(text.mid(start, i + 1 - start));
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.mid(start));
  return lines;
}

// Reads the file; nullopt when it cannot be read (a missing file reads as empty).
std::optional<ProfileText> Load(const QString& path) {
  ProfileText profile;
  QFile file(path);
  if (!file.exists()) return profile;
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  if (bytes.startsWith(kUtf8Bom)) {
    profile.bom = true;
    bytes.remove(0, kUtf8Bom.size());
  }
  const QString text = QString::fromUtf8(bytes);
  profile.lines = SplitKeepingBreaks(text);
  for (const QString& line : profile.lines) {
    if (line.endsWith(u'\n') || line.endsWith(u'\r')) {
      profile.lineBreak = line.endsWith(QLatin1String("\r\n")) ? QStringLiteral("\r\n")
                          : line.endsWith(u'\n')               ? QStringLiteral("\n")
                                                               : QStringLiteral("\r");
      break;
    }
  }
  return profile;
}

// Where a key lives: the index of its line, or where a new line for it goes.
struct KeyPlace {
  std::optional<size_t> keyLine;
  std::optional<size_t> insertAfter;  // last non-blank line of the first matching section
};

KeyPlace Find(const ProfileText& profile, const QString& section, const QString& key) {
  KeyPlace place;
  bool inSection = false;
  bool firstSection = false;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const ParsedLine parsed = Parse(profile.lines[i]);
    if (parsed.kind == LineKind::Section) {
      inSection = SameName(parsed.name, section);
      firstSection = inSection && !place.insertAfter;
      if (firstSection) place.insertAfter = i;
      continue;
    }
    if (!inSection) continue;
    if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
      place.keyLine = i;
      return place;
    }
    if (firstSection && !profile.lines[i].trimmed().isEmpty()) place.insertAfter = i;
  }
  return place;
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

void EndWithBreak(ProfileText& profile, size_t line) {
  QString& text = profile.lines[line];
  if (!text.endsWith(u'\n') && !text.endsWith(u'\r')) text += profile.lineBreak;
}

void Set(ProfileText& profile, const QString& section, const QString& key, const QString& value) {
  const KeyPlace place = Find(profile, section, key);
  const QString line = key + u'=' + Stored(value);
  if (place.keyLine) {
    QString& old = profile.lines[*place.keyLine];
    const qsizetype content = old.size() - (old.endsWith(QLatin1String("\r\n"))            ? 2
                                            : (old.endsWith(u'\n') || old.endsWith(u'\r')) ? 1
                                                                                           : 0);
    old = line + old.mid(content);
    return;
  }
  if (place.insertAfter) {
    EndWithBreak(profile, *place.insertAfter);
    profile.lines.insert(
        profile.lines.begin() + static_cast<std::ptrdiff_t>(*place.insertAfter) + 1,
        line + profile.lineBreak);
    return;
  }
  if (!profile.lines.empty()) EndWithBreak(profile, profile.lines.size() - 1);
  profile.lines.push_back(u'[' + section + u']' + profile.lineBreak);
  profile.lines.push_back(line + profile.lineBreak);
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

[[noreturn]] void Refused(const QString& path) {
  throw EIniFileException(QStringLiteral("Unable to write to %1").arg(path));
}

}  // namespace

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& def) {
  const std::optional<ProfileText> profile = Load(path);
  if (!profile) return def;
  const KeyPlace place = Find(*profile, section, key);
  if (!place.keyLine) return def;
  QString value = Parse(profile->lines[*place.keyLine]).value;
  if (value.size() > kProfileValueMaxLength) {
    value.truncate(kProfileValueMaxLength);
    if (value.back().isHighSurrogate()) value.chop(1);
  }
  return value;
}

void WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
  if (!Writable(path)) Refused(path);
  std::optional<ProfileText> profile = Load(path);
  if (!profile) Refused(path);
  Set(*profile, section, key, value);

  QByteArray bytes = profile->bom ? kUtf8Bom : QByteArray();
  for (const QString& line : profile->lines) bytes += line.toUtf8();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    Refused(path);
}

}  // namespace vok
