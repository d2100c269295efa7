#pragma once
// The settings file's text layer: sections in square brackets, "key=value"
// lines below them, UTF-8 text. Section and key names match without regard
// to case; every other line (comments, blank lines, other sections and keys)
// is kept exactly as it is. Each call reads the whole file, and a write
// replaces it as a whole; nothing is cached between calls.

#include <QString>

namespace vok {

// The longest value a read returns; longer values come back cut.
inline constexpr int kProfileValueMaxLength = 2047;

// The value of `key` in `section`, or `def` when the file, the section or
// the key is missing (or the file cannot be read).
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& def);

// Sets `key` in `section` to `value`, creating the file, the section and the
// key as needed. The file is replaced in one step (a temporary file beside it
// is written, flushed and renamed over it), so a refused or failed write
// leaves the old content. Throws EIniFileException "Unable to write to
// <path>" when the write is refused, also when the file is read-only.
void WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

}  // namespace vok
