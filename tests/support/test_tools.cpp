/*
 * Checks helpers tied to the program's location: the program path, which can be overridden,
 * writing text as UTF-8, and a debug dump that, once switched on, saves texts into a data folder
 * beside the program. The fixture points the program path into a temporary folder. TearDown puts
 * back both process-wide settings, the dump switch and the path, because later tests share them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/errors.h"
#include "support/vok_tools.h"

namespace {

class ToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    vok::OverrideProgramFilePath(dir.filePath("quenlivar"));
  }
  void TearDown() override {
    vok::DebugDumpEnabled = false;
    vok::OverrideProgramFilePath(QString());
  }
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir;
};

TEST_F(ToolsTest, ProgramPathEndsWithTheFolderSeparator) {
  EXPECT_EQ(vok::ProgramFilePath(), dir.filePath("quenlivar"));
  EXPECT_EQ(vok::ProgramPath(), dir.path() + "/");
  vok::OverrideProgramFilePath(QString());
  EXPECT_EQ(vok::ProgramFilePath(), QCoreApplication::applicationFilePath());
  EXPECT_EQ(vok::ProgramPath(), QCoreApplication::applicationDirPath() + "/");
}

TEST_F(ToolsTest, SaveTextWritesUtf8WithoutByteOrderMark) {
  struct Case {
    QString text;
    QByteArray bytes;
  };
  const Case cases[] = {
      {QString::fromUtf8("Ряд"), "\xD0\xA0\xD1\x8F\xD0\xB4"},
      {"a\r\nb\n", "a\r\nb\n"},
      {QString(), ""},
  };
  const QString path = dir.filePath("out.txt");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The old content is longer than every new text, so the test proves that saving truncates the
  // file and does not overwrite it in place.
  old.write("a longer old content that must disappear");
  old.close();
  for (const Case& c : cases) {
    vok::SaveTextToFileUTF8(c.text, path);
    EXPECT_EQ(Bytes(path), c.bytes);
  }
  // A missing folder is not created; the write raises EFCreateError.
  EXPECT_THROW(vok::SaveTextToFileUTF8("x", dir.filePath("missing/out.txt")), vok::EFCreateError);
}

TEST_F(ToolsTest, DumpSwitchedOffWritesNothing) {
  vok::DebugDump("text", "p_", "");
  vok::DebugDump("text", "", "named.txt");
  EXPECT_FALSE(QDir(dir.filePath("data")).exists());
}

TEST_F(ToolsTest, DumpSwitchedOnNamesItsFile) {
  vok::DebugDumpEnabled = true;
  // With dumps on, the file is data/ followed by the prefix and the name, holding the text in
  // UTF-8.
  vok::DebugDump(QString::fromUtf8("ответ"), "http_", "answer");
  EXPECT_EQ(Bytes(dir.filePath("data/http_answer")), QString::fromUtf8("ответ").toUtf8());

  // An empty name gets a timestamp name, MM_dd HH_mm_ss.txt. The time is taken before dumping, so
  // a clock that ticks a second in between still matches.
  const QDateTime before = QDateTime::currentDateTime();
  vok::DebugDump("first", "", "");
  vok::DebugDump("second", "", "");
  QStringList stamped = QDir(dir.filePath("data")).entryList(QDir::Files);
  stamped.removeAll("http_answer");
  ASSERT_GE(stamped.size(), 1);
  ASSERT_LE(stamped.size(), 2);  // two dumps in one second share a name
  const QRegularExpression pattern(R"(^\d\d_\d\d \d\d_\d\d_\d\d\.txt$)");
  for (const QString& name : stamped)
    EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
  EXPECT_TRUE(stamped.contains(before.toString("MM_dd HH_mm_ss") + ".txt") ||
              stamped.contains(before.addSecs(1).toString("MM_dd HH_mm_ss") + ".txt"));
  // entryList sorts by name, so of two names the later one holds the second text. With one name,
  // the second dump has overwritten the first.
  EXPECT_EQ(Bytes(dir.filePath("data/" + stamped.last())), "second");
}

}  // namespace
