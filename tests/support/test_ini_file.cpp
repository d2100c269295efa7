/*
 * Checks the settings-file functions: the file name derived from the program path, lenient reads
 * of booleans, integers and date-times that fall back to a default, and the text each write
 * stores. It also covers round trips, layout and non-UTF-8 lines kept byte for byte, refusal to
 * read or replace anything but a regular file or to pass kProfileMaxFileBytes, clean-up of
 * leftover temporary files, and IniDocument batching. IniFileTest points the program path into a
 * fresh temporary folder, so an empty file name means quenlivar.ini there, and TearDown clears the
 * override. Most write tests also require that the folder holds only the settings file afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>

#include "support/errors.h"
#include "support/profile_file.h"
#include "support/vok_ini.h"
#include "support/vok_tools.h"
#include "tests/common/specialfiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // IniFileName replaces the extension of this path, giving quenlivar.ini in the same folder.
    vok::OverrideProgramFilePath(dir.filePath("quenlivar"));
  }
  // An empty path returns to the real program path, so later tests are not sent into this
  // fixture's folder.
  void TearDown() override { vok::OverrideProgramFilePath(QString()); }

  QString IniPath() const { return dir.filePath("quenlivar.ini"); }
  void WriteIni(const QByteArray& bytes) const {
    QFile file(IniPath());
    // Truncate makes each case start from exactly these bytes; an ASSERT here ends only this
    // helper, not the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray IniBytes() const {
    QFile file(IniPath());
    // "<missing>" differs from any bytes the tests write, so an absent file fails comparisons
    // visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Everything in `folder`, links and special files included.
  static QStringList Entries(const QString& folder) {
    // Hidden and system entries count too, so FIFOs, sockets, dangling links and dot-named
    // temporaries all show up in before-and-after comparisons.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  // A settings file holding one value line under [common].
  void WriteValue(const QByteArray& raw) const { WriteIni("[common]\nkey=" + raw + "\n"); }

  QTemporaryDir dir;
};

TEST(IniFileName, ReplacesTheExtensionOfTheProgramFile) {
  struct Case {
    const char* program;
    const char* ini;
  };
  // Only the last extension goes, a dot in a folder name such as v1.2 does not count as one, and a
  // name without an extension gains .ini.
  const Case cases[] = {
      {"/opt/tools/follow.exe", "/opt/tools/follow.ini"},
      {"/opt/tools/follow", "/opt/tools/follow.ini"},
      {"/home/u/.local/bin/follow", "/home/u/.local/bin/follow.ini"},
      {"/opt/v1.2/follow.bin.exe", "/opt/v1.2/follow.bin.ini"},
  };
  for (const Case& c : cases) {
    vok::OverrideProgramFilePath(QString::fromLatin1(c.program));
    EXPECT_EQ(vok::IniFileName(), QString::fromLatin1(c.ini));
  }
  // With the override cleared the real program path is used, and its folder depends on the run, so
  // only the extension is checked.
  vok::OverrideProgramFilePath(QString());
  EXPECT_TRUE(vok::IniFileName().endsWith(".ini"));
}

TEST_F(IniFileTest, ReadBoolIsLenient) {
  struct Case {
    QByteArray raw;
    bool missing;  // no key at all
    int expected;  // 1 true, 0 false, -1 default
  };
  // Quotes and outer blanks are dropped and case is ignored, so " YES " and On are true; y counts
  // but t does not, and 2 is neither value.
  const Case cases[] = {
      {"\" YES \"", false, 1}, {"On", false, 1}, {"y", false, 1}, {"0", false, 0}, {"No", false, 0},
      {"t", false, -1},        {"2", false, -1}, {"", false, -1}, {"", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw.toStdString());
    if (c.missing)
      WriteIni("[common]\nother=1\n");
    else
      WriteValue(c.raw);
    // Both defaults are tried, so a default can never pass for a parsed value.
    for (const bool def : {false, true})
      EXPECT_EQ(vok::IniReadBool(QString(), "common", "key", def),
                c.expected < 0 ? def : c.expected == 1);
  }
}

TEST_F(IniFileTest, ReadIntegerConvertsOrGivesTheDefault) {
  constexpr int32_t kDefault = 77;
  struct Case {
    QByteArray raw;
    int32_t expected;
  };
  // Blanks before the digits inside quotes are accepted, but not blanks after them. 2147483648 is
  // one past the int32 maximum and falls back, while the minimum is kept. $1F and 0x1F are both
  // hexadecimal 31, and an exponent is refused.
  const Case cases[] = {
      {"-15", -15},
      {"\"  42\"", 42},
      {"\"42 \"", kDefault},
      {"2147483648", kDefault},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"$1F", 31},
      {"0x1F", 31},
      {"1e3", kDefault},
      {"", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw.toStdString());
    WriteValue(c.raw);
    EXPECT_EQ(vok::IniReadInteger(QString(), "common", "key", kDefault), c.expected);
  }
  // A key absent from its section and a file that does not exist both give the default.
  WriteIni("[common]\n");
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "key", -9), -9);
  QFile::remove(IniPath());
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "key", -9), -9);
}

TEST_F(IniFileTest, ReadDateTimeByPositionOrTheDefault) {
  constexpr double kDefault = 1.5;
  // 9 * 3600 + 5 * 60 + 2 is 32702 seconds, the time 09:05:02 as a fraction of the 86400-second
  // day, added to the whole-day count that the write test pairs with 20240307.
  const double march7 = 45358 + (9 * 3600 + 5 * 60 + 2) / 86400.0;
  struct Case {
    QByteArray raw;
    double expected;
  };
  // The time is read by position, and T and Z are allowed. A fifth time digit with no sixth leaves
  // the seconds at 0, two seconds short of march7. A date alone, hours and minutes only, 30
  // February, hour 24 and year 0000 all give the default.
  const Case cases[] = {
      {"20240307 090502", march7},
      {"20240307T090502Z", march7},
      {"20240307 09050", march7 - 2 / 86400.0},
      {"20240307", kDefault},
      {"20240307 0905", kDefault},
      {"20240230 120000", kDefault},
      {"20240307 240000", kDefault},
      {"00001018 120000", kDefault},
      {"", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw.toStdString());
    WriteValue(c.raw);
    EXPECT_DOUBLE_EQ(vok::IniReadDateTime(QString(), "common", "key", kDefault), c.expected);
  }
}

TEST_F(IniFileTest, WritesStoreTheirTextForms) {
  using Write = std::function<void()>;
  const double march7 = 45358 + (9 * 3600 + 5 * 60 + 2) / 86400.0;
  struct Case {
    const char* name;
    Write write;
    QByteArray line;
  };
  // Booleans are stored as Yes and No, and a date-time as the date, a blank and the time, with the
  // fraction of a second dropped (0.75 s more still writes 090502). Text is stored as UTF-8. CR LF
  // and LF each become one blank, so a value cannot open a section, and outer blanks put the value
  // in quotes.
  const Case cases[] = {
      {"negative integer", [] { vok::IniWriteInteger(QString(), "common", "key", -5); }, "key=-5"},
      {"zero", [] { vok::IniWriteInteger(QString(), "common", "key", 0); }, "key=0"},
      {"smallest integer",
       [] {
         vok::IniWriteInteger(QString(), "common", "key", std::numeric_limits<int32_t>::min());
       },
       "key=-2147483648"},
      {"true", [] { vok::IniWriteBool(QString(), "common", "key", true); }, "key=Yes"},
      {"false", [] { vok::IniWriteBool(QString(), "common", "key", false); }, "key=No"},
      {"date-time",
       [march7] { vok::IniWriteDateTime(QString(), "common", "key", march7 + 0.75 / 86400); },
       "key=20240307 090502"},
      {"Russian text",
       [] {
         vok::IniWriteString(QString(), "common", "key",
                             QString::fromUtf8("/home/вязание/узор.png"));
       },
       "key=/home/\xD0\xB2\xD1\x8F\xD0\xB7\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5/"
       "\xD1\x83\xD0\xB7\xD0\xBE\xD1\x80.png"},
      {"line breaks stay inside the line",
       [] { vok::IniWriteString(QString(), "common", "key", "a\r\n[evil]\nb"); }, "key=a [evil] b"},
      {"blanks at the ends are quoted",
       [] { vok::IniWriteString(QString(), "common", "key", " padded "); }, "key=\" padded \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first shows what a write makes from nothing: the section, the line, and LF
    // endings.
    QFile::remove(IniPath());
    c.write();
    EXPECT_EQ(IniBytes(), "[common]\n" + c.line + "\n");
    // No temporary file of the write may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"quenlivar.ini"});
  }
}

TEST_F(IniFileTest, WrittenValuesReadBack) {
  const double when = 45358 + (9 * 3600 + 5 * 60 + 2) / 86400.0;
  // The 0.4 s past the whole second is dropped on write, so the read gives exactly `when`.
  vok::IniWriteDateTime(QString(), "common", "when", when + 0.4 / 86400);
  EXPECT_DOUBLE_EQ(vok::IniReadDateTime(QString(), "common", "when", 0), when);
  for (const bool value : {false, true}) {
    vok::IniWriteBool(QString(), "common", "flag", value);
    EXPECT_EQ(vok::IniReadBool(QString(), "common", "flag", !value), value);
  }
  for (const int32_t value : {0, -5, 1003, std::numeric_limits<int32_t>::max()}) {
    vok::IniWriteInteger(QString(), "common", "n", value);
    EXPECT_EQ(vok::IniReadInteger(QString(), "common", "n", 1), value);
  }
  // Each round trip must give the text back exactly: outer blanks, quotes at both ends, Cyrillic
  // text, and an empty string, which must not read as the default.
  for (const QString& text : {QString(" padded "), QString("\"quoted\""), QString("'q'"),
                              QString::fromUtf8("Ряд: 5"), QString()}) {
    vok::IniWriteString(QString(), "common", "text", text);
    EXPECT_EQ(vok::ReadProfileString(IniPath(), "common", "text", "<missing>"), text);
  }
  const QString longText(3000, u'z');
  vok::IniWriteString(QString(), "common", "long", longText);
  // A 3000-character value comes back cut to kProfileValueMaxLength characters.
  EXPECT_EQ(vok::ReadProfileString(IniPath(), "common", "long", QString()),
            longText.left(vok::kProfileValueMaxLength));
  // An explicit file name is used instead of the settings file.
  const QString other = dir.filePath("other.ini");
  vok::IniWriteInteger(other, "s", "k", 4);
  EXPECT_EQ(vok::IniReadInteger(other, "s", "k", 0), 4);
  EXPECT_EQ(vok::IniReadInteger(QString(), "s", "k", 0), 0);
}

TEST_F(IniFileTest, HandEditedFileIsReadAndKeptAsItIs) {
  const QByteArray original =
      "\xEF\xBB\xBF; kept by hand\r\n"
      "\r\n"
      "[Other]\r\n"
      "width=1\r\n"
      "\r\n"
      "  [ COMMON ]  \r\n"
      "  Width   =   800  \r\n"
      "# width=5\r\n"
      "MAXIMIZED= yes\r\n"
      "\r\n"
      "[selection]\r\n"
      "top\t=\t5";
  WriteIni(original);
  // Section and key names match without case or surrounding blanks, and lines starting with ; or #
  // are comments. A key is taken from its own section only.
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", 0), 800);
  EXPECT_EQ(vok::IniReadInteger(QString(), "Common", "WIDTH", 0), 800);
  EXPECT_TRUE(vok::IniReadBool(QString(), "common", "maximized", false));
  EXPECT_EQ(vok::IniReadInteger(QString(), "other", "width", 0), 1);
  EXPECT_EQ(vok::IniReadInteger(QString(), "selection", "top", 0), 5);
  EXPECT_EQ(vok::IniReadInteger(QString(), "nowhere", "width", -1), -1);

  vok::IniWriteInteger(QString(), "common", "width", 900);
  vok::IniWriteInteger(QString(), "common", "height", 600);
  vok::IniWriteInteger(QString(), "new", "a", 1);
  // A key already there is rewritten in place as name=value, losing its spacing, and a new key
  // goes after the last non-blank line of its section. A new section is added at the end, after
  // the last line gains its missing break. Every added line ends in CR LF like the file's own, and
  // untouched lines stay byte for byte.
  EXPECT_EQ(IniBytes(),
            "\xEF\xBB\xBF; kept by hand\r\n"
            "\r\n"
            "[Other]\r\n"
            "width=1\r\n"
            "\r\n"
            "  [ COMMON ]  \r\n"
            "width=900\r\n"
            "# width=5\r\n"
            "MAXIMIZED= yes\r\n"
            "height=600\r\n"
            "\r\n"
            "[selection]\r\n"
            "top\t=\t5\r\n"
            "[new]\r\n"
            "a=1\r\n");
}

TEST_F(IniFileTest, RefusedWriteRaisesAndKeepsTheFile) {
  const QByteArray original = "[common]\nwidth=800\n";
  WriteIni(original);
  // With only read permission, the write must raise with a message naming the path, and leave both
  // the file and the value as they were.
  ASSERT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  try {
    vok::IniWriteInteger(QString(), "common", "width", 900);
    FAIL() << "a read-only settings file was written";
  } catch (const vok::EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + IniPath());
  }
  EXPECT_EQ(IniBytes(), original);
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", 0), 800);

  // A folder that cannot exist: its parent is a file.
  const QString inside = dir.filePath("quenlivar.ini/sub/settings.ini");
  // The raise comes from the unusable folder, and the settings file in the way is not touched.
  EXPECT_THROW(vok::IniWriteBool(inside, "common", "flag", true), vok::EIniFileException);
  EXPECT_EQ(IniBytes(), original);
}

TEST_F(IniFileTest, WriteKeepsTheFilePermissions) {
  WriteIni("[common]\n");
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  ASSERT_TRUE(QFile::setPermissions(IniPath(), ownerOnly));
  vok::IniWriteInteger(QString(), "common", "n", 1);
  // Qt reports the 0x0F00 bits for the current user besides the owner, group and other bits. The
  // mask keeps only those three groups, so the mode after the write must again be owner read and
  // write only.
  constexpr int kOwnerGroupOther = 0xF0FF;
  EXPECT_EQ(QFile::permissions(IniPath()).toInt() & kOwnerGroupOther, ownerOnly.toInt());
}

// The values of one save of the main window, in its order.
struct SaveStep {
  const char* section;
  const char* key;
  QString value;
};
// Fourteen writes over two sections; the last two check UTF-8 text and quoting.
const SaveStep kSave[] = {
    {"common", "maximized", "No"},
    {"common", "width", "734"},
    {"common", "height", "362"},
    {"common", "left", "-40"},
    {"common", "top", "15"},
    {"common", "monitor", "0"},
    {"common", "panel", "Yes"},
    {"selection", "x1", "0"},
    {"selection", "y1", "366"},
    {"selection", "x2", "498"},
    {"selection", "y2", "398"},
    {"selection", "fy", "-1"},
    {"selection", "file", QString::fromUtf8("/home/вязание/узор.png")},
    {"selection", "chart", " padded "},
};

TEST_F(IniFileTest, OneCommitWritesTheSameBytesAsOneWritePerKey) {
  // The fixtures are no file, an empty file, no final break, a CR LF file with a repeated
  // [common], CR-only line ends with a key before any section, and runs of blank lines.
  const QByteArray fixtures[] = {
      "<missing>",
      "",
      "[common]\nwidth=1\n",
      "[common]\nwidth=1",
      "\xEF\xBB\xBF; by hand\r\n\r\n[Other]\r\nx=1\r\n\r\n  [ COMMON ]  \r\n  Width = 800 \r\n"
      "# top=5\r\n\r\n[selection]\r\nFY\t=\t5\r\n[common]\r\npanel=No",
      "; only a comment\rkey=no section\r[SELECTION]\rfile=\"old\"\r\r",
      "[selection]\n\n\n[common]\n\n",
  };
  for (const QByteArray& fixture : fixtures) {
    SCOPED_TRACE(fixture.toStdString());
    const auto reset = [&] {
      QFile::remove(IniPath());
      if (fixture != "<missing>") WriteIni(fixture);
    };
    reset();
    for (const SaveStep& step : kSave)
      vok::IniWriteString(QString(), step.section, step.key, step.value);
    const QByteArray perKey = IniBytes();

    reset();
    vok::IniDocument settings;
    for (const SaveStep& step : kSave) settings.WriteString(step.section, step.key, step.value);
    // One commit must place every key exactly where fourteen separate writes did, so batching
    // cannot change the layout.
    settings.Commit();
    EXPECT_EQ(IniBytes(), perKey);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"quenlivar.ini"});
  }
}

TEST_F(IniFileTest, DocumentReadsItsOwnWritesAndCommitsNothingElse) {
  WriteIni("[common]\nwidth=800\n");
  vok::IniDocument settings;
  // Reads see the file as loaded, and after that the document's own pending writes.
  EXPECT_EQ(settings.ReadInteger("common", "width", 0), 800);
  settings.WriteInteger("common", "width", 900);
  settings.WriteBool("common", "maximized", true);
  EXPECT_EQ(settings.ReadInteger("common", "width", 0), 900);
  EXPECT_TRUE(settings.ReadBool("common", "maximized", false));
  EXPECT_EQ(IniBytes(), "[common]\nwidth=800\n");  // nothing written before the commit
  settings.Commit();
  // The commit keeps the existing line order and appends the new key to its section.
  EXPECT_EQ(IniBytes(), "[common]\nwidth=900\nmaximized=Yes\n");
}

TEST_F(IniFileTest, LinesThatAreNotUtf8AreKeptByteForByte) {
  // A comment in cp1251 ("Привет, вязание"), a value in cp1251, and junk.
  const QByteArray cp1251Comment = "; \xCF\xF0\xE8\xE2\xE5\xF2, \xE2\xFF\xE7\xE0\xED\xE8\xE5\r\n";
  const QByteArray cp1251Value = "file=C:\\\xD3\xE7\xEE\xF0.png\r\n";
  // The length is given because the bytes hold a zero that would end a C string.
  const QByteArray junk = QByteArray("\xFF\xFE\x00\x01\xC3(\xED\xA0\x80\x80junk=\xF8\r\n", 18);
  WriteIni(cp1251Comment + "[common]\r\n" + junk + "width=800\r\n[selection]\r\n" + cp1251Value);
  vok::IniWriteInteger(QString(), "common", "width", 900);
  vok::IniWriteInteger(QString(), "selection", "fy", -1);
  // Lines that do not decode as UTF-8 are kept exactly, including the junk line even though it
  // holds an equals sign. Meanwhile width is rewritten and fy is added after the last line of
  // [selection].
  EXPECT_EQ(IniBytes(), cp1251Comment + "[common]\r\n" + junk + "width=900\r\n[selection]\r\n" +
                            cp1251Value + "fy=-1\r\n");
}

TEST_F(IniFileTest, FileThatCannotBeReadWholeReadsAsDefaultsAndIsKept) {
  // The prefix is 20 bytes (9 + 10 + 1), the filler kProfileMaxFileBytes - 21 and the final LF 1,
  // so the file sits exactly at the cap and must still be read and written; width=900 keeps the
  // size.
  const QByteArray atTheCap =
      "[common]\nwidth=800\n;" + QByteArray(vok::kProfileMaxFileBytes - 21, 'x') + "\n";
  ASSERT_EQ(atTheCap.size(), vok::kProfileMaxFileBytes);
  WriteIni(atTheCap);
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", 0), 800);
  vok::IniWriteInteger(QString(), "common", "width", 900);
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", 0), 900);

  // Here 20 bytes plus a full cap of filler pass the cap: the read falls back to the default, and
  // neither a direct write nor a commit may replace the file.
  const QByteArray overCap = "[common]\nwidth=800\n;" + QByteArray(vok::kProfileMaxFileBytes, 'x');
  WriteIni(overCap);
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", 0), 0);
  EXPECT_THROW(vok::IniWriteInteger(QString(), "common", "width", 900), vok::EIniFileException);
  vok::IniDocument settings;
  settings.WriteInteger("common", "width", 900);
  EXPECT_THROW(settings.Commit(), vok::EIniFileException);
  EXPECT_EQ(IniBytes(), overCap);

  // A link to a FIFO, which no read would ever see the end of: never read,
  // never replaced.
  QFile::remove(IniPath());
  const QString fifo = dir.filePath("endless");
  ASSERT_TRUE(qvtest::MakeFifo(fifo));
  ASSERT_TRUE(QFile::link(fifo, IniPath()));
  // The read must give the default rather than wait on the FIFO, and the write must leave both the
  // link and the FIFO in place.
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", -3), -3);
  EXPECT_THROW(vok::IniWriteInteger(QString(), "common", "width", 900), vok::EIniFileException);
  EXPECT_EQ(QFileInfo(IniPath()).symLinkTarget(), fifo);
  EXPECT_EQ(qvtest::FileType(fifo), S_IFIFO);
}

// A settings file that is, or leads through a link to, anything but a
// regular file is neither read nor replaced: the write raises the settings
// error, and the thing stays what it was.
TEST_F(IniFileTest, OnlyARegularSettingsFileIsReplaced) {
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
    mode_t type;
  } kinds[] = {
      {"a FIFO", qvtest::MakeFifo, S_IFIFO},
      {"a socket", qvtest::MakeSocketNode, S_IFSOCK},
      {"a folder", [](const QString& path) { return QDir().mkdir(path); }, S_IFDIR},
  };
  for (const auto& kind : kinds) {
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(kind.what) + (throughLink ? " behind a link" : ""));
      // Each kind and each way gets its own folder, so the entry lists compare only what this case
      // made.
      const QTemporaryDir folder(dir.filePath("case-XXXXXX"));
      const QString ini = folder.filePath("quenlivar.ini");
      const QString thing = throughLink ? folder.filePath("thing") : ini;
      ASSERT_TRUE(kind.make(thing));
      if (throughLink) {
        ASSERT_TRUE(QFile::link(thing, ini));
      }
      const QStringList before = Entries(folder.path());
      EXPECT_EQ(vok::IniReadInteger(ini, "common", "width", -3), -3);
      try {
        vok::IniWriteInteger(ini, "common", "width", 900);
        ADD_FAILURE() << "written";
      } catch (const vok::EIniFileException& error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + ini);
      }
      EXPECT_EQ(qvtest::FileType(thing), kind.type);
      if (throughLink) {
        EXPECT_EQ(QFileInfo(ini).symLinkTarget(), thing);
      }
      // Nothing may be added or removed beside the thing, no temporary file included.
      EXPECT_EQ(Entries(folder.path()), before);
    }
  }
}

// A device, made where only this test sees it: the settings file is the
// device or a link to it.
TEST_F(IniFileTest, ASettingsFileThatIsADeviceIsNeverReplaced) {
  const QString folder = dir.filePath("devices");
  const QString device = folder + "/zero";
  const QString link = folder + "/quenlivar.ini";
  // The device's identity is taken before the attempts and compared after, so replacing it with
  // another node or file would show.
  const qvtest::ChildOutcome outcome = qvtest::WithPrivateDevice(folder, [&] {
    struct stat made {};
    EXPECT_EQ(::lstat(QFile::encodeName(device).constData(), &made), 0);
    EXPECT_TRUE(QFile::link(device, link));
    for (const QString& ini : {device, link}) {
      EXPECT_EQ(vok::IniReadInteger(ini, "common", "width", -3), -3);
      EXPECT_THROW(vok::IniWriteInteger(ini, "common", "width", 900), vok::EIniFileException);
    }
    struct stat after {};
    EXPECT_EQ(::lstat(QFile::encodeName(device).constData(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, made.st_rdev);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);
    EXPECT_EQ(Entries(folder), QStringList({"quenlivar.ini", "zero"}));
    // Failures recorded inside the lambda become its return value, which reaches the test as the
    // outcome checked below.
    return !::testing::Test::HasFailure();
  });
  if (outcome == qvtest::ChildOutcome::Unavailable)
    GTEST_SKIP() << "no device can be made in a mount namespace of the test's own";
  EXPECT_EQ(outcome, qvtest::ChildOutcome::Passed);
}

// A write that would make the file too large to be read is refused: the
// file stays as it was, readable.
TEST_F(IniFileTest, WriteNeverGrowsTheFilePastWhatIsRead) {
  // The prefix is 20 bytes and the final LF 1, so the file starts 9 bytes under the cap; name=owl
  // plus its LF is 9 bytes and fills it exactly.
  const QByteArray nearTheCap =
      "[common]\nwidth=800\n;" + QByteArray(vok::kProfileMaxFileBytes - 30, 'x') + "\n";
  WriteIni(nearTheCap);
  vok::IniWriteString(QString(), "common", "name", "owl");  // just fits
  const QByteArray full = IniBytes();
  EXPECT_EQ(full.size(), vok::kProfileMaxFileBytes);
  // more=x would add 7 bytes past the cap, and width=90000 is two digits longer than 800, so both
  // the write and the commit must raise.
  EXPECT_THROW(vok::IniWriteString(QString(), "common", "more", "x"), vok::EIniFileException);
  vok::IniDocument settings;
  settings.WriteInteger("common", "width", 90000);
  EXPECT_THROW(settings.Commit(), vok::EIniFileException);
  EXPECT_EQ(IniBytes(), full);
  EXPECT_EQ(vok::ReadProfileString(IniPath(), "common", "name", ""), "owl");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"quenlivar.ini"});
}

// Fresh files that a write ended half-way left beside the settings file go
// with the next write; nothing else does.
TEST_F(IniFileTest, WriteRemovesFreshFilesLeftByEarlierWrites) {
  WriteIni("[common]\nwidth=800\n");
  // Removed names are a dot, the settings file name, a dot, eight lowercase hexadecimal digits and
  // .tmp. Those below miss by one digit, by case, by a suffix, by the leading dot, by the base
  // name, or entirely.
  const QStringList left = {".quenlivar.ini.0123abcd.tmp", ".quenlivar.ini.ffffffff.tmp"};
  const QStringList others = {".quenlivar.ini.0123abc.tmp",   ".quenlivar.ini.0123ABCD.tmp",
                              ".quenlivar.ini.0123abcd.tmp1", "quenlivar.ini.0123abcd.tmp",
                              ".other.ini.0123abcd.tmp",      "quenlivar.ini.bak"};
  for (const QString& name : left + others) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A folder and a link with matching names are not regular files and must stay.
  ASSERT_TRUE(QDir(dir.path()).mkdir(".quenlivar.ini.00000000.tmp"));
  ASSERT_TRUE(
      QFile::link(dir.filePath("quenlivar.ini.bak"), dir.filePath(".quenlivar.ini.11111111.tmp")));
  vok::IniWriteInteger(QString(), "common", "width", 900);
  QStringList expected = others + QStringList{"quenlivar.ini", ".quenlivar.ini.00000000.tmp",
                                              ".quenlivar.ini.11111111.tmp"};
  expected.sort();
  const QDir folder(dir.path());
  QStringList after =
      folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  after.sort();
  EXPECT_EQ(after, expected);
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "width", 0), 900);
}

// A write of the settings file still going on (another copy of the
// program) keeps its fresh file through this run's first write, which
// removes only the fresh files of writes that ended half-way.
TEST_F(IniFileTest, FirstWriteLeavesTheFreshFileOfAWriteGoingOn) {
  WriteIni("[common]\nwidth=800\n");
  {
    // `other` stands for a second writer holding its fresh file open beside the settings file
    // through this run's write.
    vok::FileReplacement other(IniPath(), IniPath());
    vok::IniWriteInteger(QString(), "common", "width", 900);
    EXPECT_EQ(IniBytes(), "[common]\nwidth=900\n");
    const QByteArray bytes = "[common]\nwidth=700\n";
    ASSERT_EQ(::write(other.Handle(), bytes.constData(), size_t(bytes.size())), bytes.size());
    ASSERT_TRUE(other.Close(vok::FlushToDisk::No));
    // Its put in place succeeding, with 700 winning, shows that this run's write left that fresh
    // file alone; afterwards only the settings file remains.
    EXPECT_NO_THROW(other.PutInPlace(vok::FlushToDisk::No));
  }
  EXPECT_EQ(IniBytes(), "[common]\nwidth=700\n");
  EXPECT_EQ(Entries(dir.path()), QStringList{"quenlivar.ini"});
}

TEST_F(IniFileTest, WriteThroughALinkReplacesItsTarget) {
  const QString target = dir.filePath("real.ini");
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[common]\n");
  }
  ASSERT_TRUE(QFile::link(target, IniPath()));
  // The write replaces the file the link leads to, and the link stays a link.
  vok::IniWriteInteger(QString(), "common", "n", 1);
  EXPECT_TRUE(QFileInfo(IniPath()).isSymLink());
  EXPECT_EQ(IniBytes(), "[common]\nn=1\n");
}

}  // namespace
