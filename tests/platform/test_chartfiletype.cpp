/*
 * Tests registering the chart file type in the user's freedesktop folders: a MIME package, a
 * desktop entry whose Exec line starts the program, and a default-application line in
 * mimeapps.list. Most tests run WriteChartFileType against fresh data and config folders under a
 * temporary directory, then read the files back. Others cover the threaded registration object,
 * the detached cache refresh, and the helpers that quote the Exec path, edit the defaults list and
 * find the user's folders. Environment variables are changed only through ScopedEnv, so each test
 * leaves them as it found them.
 */
#include "tests/common/specialfiles.h"
#include "platform/chartfiletype.h"

#include "support/errors.h"
#include "support/vok_tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

using platform::TChartFileTypePlaces;

// A file that cannot be opened reads as "<missing>", so a missing file never equals expected
// content, empty content included.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& content) {
  // Parent folders are made first, so a file can be put where the code under test expects a
  // folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// Sets an environment variable for one scope; nullopt unsets it.
class ScopedEnv {
 public:
  // fOld holds nullopt when the variable was unset, which keeps "unset" apart from "set but
  // empty"; the destructor restores exactly that state.
  ScopedEnv(const char* name, std::optional<QByteArray> value)
      : fName(name), fOld(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    Set(value);
  }
  ~ScopedEnv() { Set(fOld); }

 private:
  void Set(const std::optional<QByteArray>& value) {
    if (value) qputenv(fName, *value);
    else qunsetenv(fName);
  }
  // The name is kept as a pointer, not copied, so it must outlive the object; every use here
  // passes a string literal.
  const char* fName;
  std::optional<QByteArray> fOld;
};

class ChartFileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Neither folder is created here, so the code under test must make the folders it writes into.
    places = {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))};
  }
  QString MimePackagePath() const { return places.dataHome + "/mime/packages/quenlivar.xml"; }
  QString DesktopEntryPath() const { return places.dataHome + "/applications/quenlivar.desktop"; }
  QString MimeappsPath() const { return places.configHome + "/mimeapps.list"; }

  QTemporaryDir dir;
  TChartFileTypePlaces places;
};

TEST_F(ChartFileTypeTest, WritesTypeDesktopEntryAndDefaultApplication) {
  platform::WriteChartFileType(places, QStringLiteral("/opt/Quenlivar/quenlivar"));

  // The MIME package: well-formed, one type for *.chart with its description and icon.
  QXmlStreamReader xml(ReadFile(MimePackagePath()));
  // Elements are recorded in document order, so the expected list also fixes the order of type,
  // comments, icon and glob.
  QStringList seen;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString name = xml.name().toString();
    if (name == u"mime-type") seen << "type:" + xml.attributes().value("type").toString();
    if (name == u"glob") seen << "glob:" + xml.attributes().value("pattern").toString();
    if (name == u"icon") seen << "icon:" + xml.attributes().value("name").toString();
    if (name == u"comment") {
      const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
      // A comment without xml:lang is the default text; a translated one is tagged with its
      // language.
      seen << (lang.isEmpty() ? "comment:" : "comment[" + lang + "]:") + xml.readElementText();
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(seen, QStringList({"type:application/x-quenlivar-chart",
                               QStringLiteral("comment:Quenlivar (квенливар)"),
                               QStringLiteral("comment[ru]:Схема Квенливара"), "icon:quenlivar",
                               "glob:*.chart"}));

  // The desktop entry is compared byte for byte. The program path is quoted in Exec and followed
  // by %f for one file, and NoDisplay keeps the entry out of menus.
  EXPECT_EQ(ReadFile(DesktopEntryPath()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quenlivar\n"
            "Name[ru]=Квенливар\n"
            "Icon=quenlivar\n"
            "Exec=\"/opt/Quenlivar/quenlivar\" %f\n"
            "MimeType=application/x-quenlivar-chart;\n"
            "NoDisplay=true\n"
            "Terminal=false\n");
  // A missing defaults list is created with only the group and the one entry.
  EXPECT_EQ(ReadFile(MimeappsPath()),
            "[Default Applications]\napplication/x-quenlivar-chart=quenlivar.desktop;\n");
}

TEST_F(ChartFileTypeTest, SecondStartRewritesTheSameFilesAndAMovedProgramTakesOver) {
  platform::WriteChartFileType(places, QStringLiteral("/opt/a/quenlivar"));
  const QByteArray package = ReadFile(MimePackagePath());
  const QByteArray mimeapps = ReadFile(MimeappsPath());

  // Writing again with the same program path gives byte-identical files.
  platform::WriteChartFileType(places, QStringLiteral("/opt/a/quenlivar"));
  EXPECT_EQ(ReadFile(MimePackagePath()), package);
  EXPECT_EQ(ReadFile(MimeappsPath()), mimeapps);

  // The path now contains a space. Only Exec changes: the defaults list still names the same
  // desktop file id, and no second desktop file is left beside the first.
  platform::WriteChartFileType(places, QStringLiteral("/home/u/new place/quenlivar"));
  EXPECT_TRUE(ReadFile(DesktopEntryPath()).contains("\nExec=\"/home/u/new place/quenlivar\" %f\n"));
  EXPECT_EQ(ReadFile(MimeappsPath()), mimeapps);
  EXPECT_EQ(QDir(places.dataHome + "/applications").entryList(QDir::Files),
            QStringList({"quenlivar.desktop"}));
}

TEST_F(ChartFileTypeTest, ExistingMimeappsListKeepsItsOtherLines) {
  // This file has a comment, an unrelated group, a blank line, and a last line with no newline.
  WriteFile(MimeappsPath(),
            "# mine\n"
            "[Added Associations]\n"
            "text/plain=gedit.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "image/png=gimp.desktop;\n"
            "application/x-quenlivar-chart=old.desktop;\n"
            "text/html=firefox.desktop;");
  platform::WriteChartFileType(places, QStringLiteral("/opt/q/quenlivar"));
  // Only the chart type's value changes, in its place within the group. Every other line stays,
  // and the last line gains a newline.
  EXPECT_EQ(ReadFile(MimeappsPath()),
            "# mine\n"
            "[Added Associations]\n"
            "text/plain=gedit.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "image/png=gimp.desktop;\n"
            "application/x-quenlivar-chart=quenlivar.desktop;\n"
            "text/html=firefox.desktop;\n");
}

TEST_F(ChartFileTypeTest, BlockedFolderIsSkippedSilentlyAndTheOthersAreWritten) {
  // Regular files where the folders should be: the folders cannot be made.
  WriteFile(places.dataHome + "/mime", "not a folder");
  WriteFile(places.configHome, "not a folder");
  EXPECT_NO_THROW(platform::WriteChartFileType(places, QStringLiteral("/opt/q/quenlivar")));
  EXPECT_EQ(ReadFile(places.dataHome + "/mime"), "not a folder");
  EXPECT_EQ(ReadFile(places.configHome), "not a folder");
  EXPECT_TRUE(ReadFile(DesktopEntryPath()).startsWith("[Desktop Entry]\n"));
}

TEST_F(ChartFileTypeTest, UnwritableFileStopsTheRegistration) {
  // A folder in place of the desktop entry: it cannot be written.
  ASSERT_TRUE(QDir().mkpath(DesktopEntryPath()));
  // This failure throws EFCreateError. The package exists and the defaults list does not, which
  // shows the order of writing (package, desktop entry, defaults list) and that writing stops at
  // the first file that fails.
  EXPECT_THROW(platform::WriteChartFileType(places, QStringLiteral("/opt/q/quenlivar")),
               vok::EFCreateError);
  EXPECT_TRUE(QFile::exists(MimePackagePath()));
  EXPECT_FALSE(QFile::exists(MimeappsPath()));
}

// A FIFO in place of the defaults list is refused, not waited on: the
// registration stops with an error and leaves it as it is.
TEST_F(ChartFileTypeTest, FifoInPlaceOfTheDefaultsListStopsTheRegistrationAtOnce) {
  ASSERT_TRUE(QDir().mkpath(places.configHome));
  // Opening a FIFO for writing blocks until a reader appears, so the registration must fail with
  // EFOpenError instead. The call runs inside EndsWithoutAWriter, which must report true.
  ASSERT_TRUE(qvtest::MakeFifo(MimeappsPath()));
  EXPECT_TRUE(qvtest::EndsWithoutAWriter(MimeappsPath(), [&] {
    EXPECT_THROW(platform::WriteChartFileType(places, QStringLiteral("/opt/q/quenlivar")),
                 vok::EFOpenError);
  }));
  // The FIFO is still there; it was not replaced by a regular file.
  EXPECT_FALSE(QFileInfo(MimeappsPath()).isFile());
}

TEST_F(ChartFileTypeTest, RegistersTheRunningProgramInTheUsersFolders) {
  // The registration finds its folders through these variables, so everything it writes lands
  // under the temporary directory.
  ScopedEnv data("XDG_DATA_HOME", places.dataHome.toLocal8Bit());
  ScopedEnv config("XDG_CONFIG_HOME", places.configHome.toLocal8Bit());
  ScopedEnv path("PATH", QByteArray());  // no cache tools: nothing runs behind the test's back
  const QString program = dir.filePath(QStringLiteral("my programs/quenlivar"));
  // The program path contains a space. It is set before the registration starts and cleared after
  // the object is destroyed, so later tests see the real path.
  vok::OverrideProgramFilePath(program);
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  {
    // Wait blocks until the registration's work is done, and the closing brace destroys the object
    // before any file is checked.
    platform::TChartFileTypeRegistration registration(icon);
    registration.Wait();
  }
  vok::OverrideProgramFilePath(QString());

  // The icon goes into the 64x64 folder but is stored as given, so it reads back equal to the
  // 16x16 image after format conversion.
  EXPECT_EQ(QImage(places.dataHome + QStringLiteral("/icons/hicolor/64x64/apps/quenlivar.png"),
                   "PNG")
                .convertToFormat(QImage::Format_ARGB32),
            icon);
  EXPECT_TRUE(ReadFile(DesktopEntryPath()).contains("\nExec=\"" + program.toUtf8() + "\" %f\n"));
  EXPECT_TRUE(QFile::exists(MimePackagePath()));
  EXPECT_TRUE(ReadFile(MimeappsPath()).contains("application/x-quenlivar-chart=quenlivar.desktop;"));
}

TEST_F(ChartFileTypeTest, RegistrationOnItsOwnThreadWritesTheIconAndDropsItsErrors) {
  ScopedEnv data("XDG_DATA_HOME", places.dataHome.toLocal8Bit());
  ScopedEnv config("XDG_CONFIG_HOME", places.configHome.toLocal8Bit());
  ScopedEnv path("PATH", QByteArray());
  vok::OverrideProgramFilePath(dir.filePath(QStringLiteral("quenlivar")));
  // A folder in place of the desktop entry: that write fails.
  ASSERT_TRUE(QDir().mkpath(DesktopEntryPath()));
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  {
    // The failure escapes neither the constructor, nor Wait, nor the destructor: the block ends
    // normally and the test then checks what was written.
    platform::TChartFileTypeRegistration registration(icon);
    registration.Wait();
  }
  vok::OverrideProgramFilePath(QString());
  const QImage written(places.dataHome + QStringLiteral("/icons/hicolor/64x64/apps/quenlivar.png"),
                       "PNG");
  // The icon is written before the failing desktop entry, at its own 16 x 16 size.
  EXPECT_EQ(written.size(), QSize(16, 16));
  EXPECT_TRUE(QFile::exists(MimePackagePath()));
  EXPECT_FALSE(QFile::exists(MimeappsPath())) << "the files after the failed one stay unwritten";
}

TEST_F(ChartFileTypeTest, RefreshRunsEachCacheToolOnItsFolderAsItIsNamed) {
  // Stand-ins for the cache tools, found on PATH, that note their arguments.
  const QString tools = dir.filePath(QStringLiteral("tools"));
  ASSERT_TRUE(QDir().mkpath(tools));
  for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
    const QString script = tools + QLatin1Char('/') + QLatin1String(tool);
    // Each script writes its arguments, each followed by |, to its own path plus .ran; one
    // argument therefore shows as the folder followed by a single |.
    WriteFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.ran\"\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  ScopedEnv path("PATH", QFile::encodeName(tools));
  // A folder name that a shell would take apart or expand.
  const QString data = dir.filePath(QStringLiteral("a \"b\" $HOME `c` 'd' ;e"));
  // The folder name holds quotes, $, backquotes and ;. Each tool must receive it as one unchanged
  // argument; the config folder goes to neither tool.
  platform::RefreshDesktopDatabases({data, dir.filePath(QStringLiteral("config"))});

  const struct {
    const char* tool;
    QString folder;
  } cases[] = {{"update-mime-database", data + QStringLiteral("/mime")},
               {"update-desktop-database", data + QStringLiteral("/applications")}};
  for (const auto& c : cases) {
    const QString ran = tools + QLatin1Char('/') + QLatin1String(c.tool) + QStringLiteral(".ran");
    // The tools run detached: wait for their notes.
    for (int i = 0; i < 500 && QFileInfo(ran).size() == 0; ++i) ::usleep(10000);
    EXPECT_EQ(ReadFile(ran), QFile::encodeName(c.folder) + '|') << c.tool;
  }
}

TEST(DesktopEntryExecArgument, QuotesThePathAsDesktopEntriesRequire) {
  // Expected Exec arguments put the path in double quotes. A double quote, $ or ` gets a backslash
  // that is itself doubled, so a"b becomes a\\"b. A backslash becomes four, % becomes %%, and a
  // newline becomes backslash n.
  const struct {
    const char* path;
    const char* written;
  } cases[] = {
      {"/opt/quenlivar", R"("/opt/quenlivar")"},
      {"/home/u/my programs/quenlivar", R"("/home/u/my programs/quenlivar")"},
      {"/opt/a\"b$c`d/q", R"("/opt/a\\"b\\$c\\`d/q")"},
      // A backslash: escaped once for the quoting, and both again for the string.
      {"/opt/a\\b/q", R"("/opt/a\\\\b/q")"},
      {"/opt/100%/q", R"("/opt/100%%/q")"},
      {"/opt/a\nb/q", R"("/opt/a\nb/q")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::DesktopEntryExecArgument(QString::fromUtf8(c.path)),
              QString::fromUtf8(c.written))
        << c.path;
  }
}

TEST(WithDefaultApplication, AddsOrReplacesOnlyItsOwnEntry) {
  const QString type = QStringLiteral("application/x-quenlivar-chart");
  const QString id = QStringLiteral("quenlivar.desktop");
  // With empty input, the group and entry are created. When the group is missing, it is appended
  // after a blank line. An existing group gets the entry at its end, before the blank line that
  // comes before the next group.
  const struct {
    const char* name;
    QByteArray before;
    QByteArray after;
  } cases[] = {
      {"empty file", "", "[Default Applications]\napplication/x-quenlivar-chart=quenlivar.desktop;\n"},
      {"no such group",
       "[Added Associations]\nimage/png=gimp.desktop;\n",
       "[Added Associations]\nimage/png=gimp.desktop;\n\n"
       "[Default Applications]\napplication/x-quenlivar-chart=quenlivar.desktop;\n"},
      {"group without the entry, another group after it",
       "[Default Applications]\nimage/png=gimp.desktop;\n\n[Removed Associations]\nx/y=z.desktop;\n",
       "[Default Applications]\nimage/png=gimp.desktop;\n"
       "application/x-quenlivar-chart=quenlivar.desktop;\n\n[Removed Associations]\nx/y=z.desktop;\n"},
      {"entry elsewhere is not the default",
       "[Added Associations]\napplication/x-quenlivar-chart=other.desktop;\n[Default Applications]\n",
       "[Added Associations]\napplication/x-quenlivar-chart=other.desktop;\n[Default Applications]\n"
       "application/x-quenlivar-chart=quenlivar.desktop;\n"},
      {"duplicates collapse to one",
       "[Default Applications]\napplication/x-quenlivar-chart = a.desktop;\r\nimage/png=g.desktop;\r\n"
       "application/x-quenlivar-chart=b.desktop;\r\n",
       "[Default Applications]\napplication/x-quenlivar-chart=quenlivar.desktop;\n"
       "image/png=g.desktop;\r\n"},
      {"a longer type name is another key",
       "[Default Applications]\napplication/x-quenlivar-chart2=a.desktop;\n",
       "[Default Applications]\napplication/x-quenlivar-chart2=a.desktop;\n"
       "application/x-quenlivar-chart=quenlivar.desktop;\n"},
  };
  // An entry for the type in another group is left alone. Keys with spaces or repeated keys in the
  // group collapse into one line at the first one's place, while the other CRLF lines keep their
  // endings. A key that merely begins with the type name counts as another key.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WithDefaultApplication(c.before, type, id), c.after) << c.name;
  }
}

TEST(CurrentUserPlaces, FollowsTheXdgVariablesOrTheHomeFolder) {
  // HOME is fixed so the fallback folders are known.
  ScopedEnv home("HOME", QByteArray("/home/knitter"));
  {
    ScopedEnv data("XDG_DATA_HOME", QByteArray("/x/data"));
    // A trailing slash is dropped from the config folder.
    ScopedEnv config("XDG_CONFIG_HOME", QByteArray("/x/config/"));
    const TChartFileTypePlaces places = platform::CurrentUserPlaces();
    EXPECT_EQ(places.dataHome, "/x/data");
    EXPECT_EQ(places.configHome, "/x/config");
  }
  // Unset, empty and relative values are all ignored, and both folders fall back to .local/share
  // and .config under HOME.
  for (const std::optional<QByteArray>& value :
       {std::optional<QByteArray>(), std::optional(QByteArray()), std::optional(QByteArray("rel/dir"))}) {
    ScopedEnv data("XDG_DATA_HOME", value);
    ScopedEnv config("XDG_CONFIG_HOME", value);
    const TChartFileTypePlaces places = platform::CurrentUserPlaces();
    EXPECT_EQ(places.dataHome, "/home/knitter/.local/share");
    EXPECT_EQ(places.configHome, "/home/knitter/.config");
  }
}

}  // namespace
