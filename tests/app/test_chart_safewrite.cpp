// Replacing a chart file: the old file survives every failure.
#include "app/safefilewrite.h"
#include "support/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using app::TOldFile;
using app::WriteFileSafely;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

std::function<void(vs::TStream&)> Writes(const QByteArray& bytes) {
  return [bytes](vs::TStream& stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); };
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name);
}

class SafeWriteTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(SafeWriteTest, CreatesReplacesAndKeepsAside) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  WriteFileSafely(chart, TOldFile::Replace, Writes("first"));
  EXPECT_EQ(ReadAll(chart), "first");
  WriteFileSafely(chart, TOldFile::Replace, Writes("second"));
  EXPECT_EQ(ReadAll(chart), "second");
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("owl.chart")});

  // Kept-aside files never replace one another.
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("third"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("fourth"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("fifth"));
  EXPECT_EQ(ReadAll(chart), "fifth");
  EXPECT_EQ(ReadAll(chart + QStringLiteral(".bak")), "second");
  EXPECT_EQ(ReadAll(chart + QStringLiteral(".bak1")), "third");
  EXPECT_EQ(ReadAll(chart + QStringLiteral(".bak2")), "fourth");
  EXPECT_EQ(Entries(dir.path()).size(), 4);
}

TEST_F(SafeWriteTest, KeepAsideWithoutAnOldFileOnlyWrites) {
  const QString chart = Path(QStringLiteral("new.chart"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("chart"));
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("new.chart")});
}

TEST_F(SafeWriteTest, WriterFailingHalfWayLeavesTheOldFileAndNoLitter) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  WriteAll(chart, "good chart");
  for (TOldFile mode : {TOldFile::Replace, TOldFile::KeepAside}) {
    EXPECT_THROW(WriteFileSafely(chart, mode,
                                 [](vs::TStream& stream) {
                                   stream.WriteBuffer("half", 4);
                                   throw vok::EWriteError(QStringLiteral("Stream write error"));
                                 }),
                 vok::EWriteError);
    EXPECT_EQ(ReadAll(chart), "good chart");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("owl.chart")});
  }
}

TEST_F(SafeWriteTest, FailuresNameTheChartAndTheReason) {
  const QString inMissingFolder = Path(QStringLiteral("missing/owl.chart"));
  // A directory where the chart should go cannot be replaced by a file.
  const QString directory = Path(QStringLiteral("folder.chart"));
  ASSERT_TRUE(QDir().mkpath(directory));
  WriteAll(directory + QStringLiteral("/inside"), "kept");
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {inMissingFolder, QStringLiteral("No such file or directory")},
      {directory, QStringLiteral("Is a directory")},
  };
  for (const auto& c : cases) {
    try {
      WriteFileSafely(c.path, TOldFile::Replace, Writes("chart"));
      ADD_FAILURE() << "no error for " << qPrintable(c.path);
    } catch (const vok::EFCreateError& error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Cannot create file \"%1\". %2").arg(c.path, c.reason));
    }
  }
  EXPECT_EQ(ReadAll(directory + QStringLiteral("/inside")), "kept");
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("folder.chart")});
}

TEST_F(SafeWriteTest, FollowsALinkAndKeepsPermissions) {
  const QString real = Path(QStringLiteral("real.chart"));
  const QString link = Path(QStringLiteral("link.chart"));
  WriteAll(real, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, link));
  WriteFileSafely(link, TOldFile::Replace, Writes("new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadAll(real), "new");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(FreeBackupName, CountsUpPastTakenNames) {
  QTemporaryDir dir;
  const QString chart = dir.filePath(QStringLiteral("a.chart"));
  EXPECT_EQ(app::FreeBackupName(chart), chart + QStringLiteral(".bak"));
  WriteAll(chart + QStringLiteral(".bak"), "x");
  WriteAll(chart + QStringLiteral(".bak1"), "x");
  EXPECT_EQ(app::FreeBackupName(chart), chart + QStringLiteral(".bak2"));
}

}  // namespace
