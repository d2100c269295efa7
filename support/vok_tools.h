#pragma once
// vok_tools: small file tools. It holds where the running program lives
// (its file and folder, which the settings file's name follows), saving a
// text to a file as UTF-8, and the diagnostic dump (switched off).

#include <QString>

namespace vok {

// Full path of the running program file. Tests may point it elsewhere with
// OverrideProgramFilePath; every path derived from the program's location
// (settings file, program folder) follows it.
QString ProgramFilePath();
void OverrideProgramFilePath(const QString& path);  // empty: the real path again

// The program's folder with a trailing "/".
QString ProgramPath();

// Creates (or truncates) the file and writes the text as UTF-8 without a
// byte-order mark. Throws EFCreateError when the file cannot be created.
void SaveTextToFileUTF8(const QString& text, const QString& fileName);

// The dump's switch; off, and nothing turns it on.
extern bool DebugDumpEnabled;
void DebugDump(const QString& text, const QString& prefix, const QString& fileName);

}  // namespace vok
