// Replacing a chart file: the old file survives every failure.
#include "app/safefilewrite.h"
#include "tests/common/filebytes.h"
#include "support/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qvtest::ReadBytes;
using qvtest::WriteBytes;

using app::TOldFile;
using app::WriteFileSafely;

std::function<void(vs::TStream&)> Writes(const QByteArray& bytes) {
  return [bytes](vs::TStream& stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); };
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// Takes the right to write files whatever their permissions from the
// calling thread while it lives, so that a read-only file is read-only for
// root as well.
class WithoutWriteOverride {
 public:
  WithoutWriteOverride() {
    if (::syscall(SYS_capget, &fHeader, fSaved) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, fSaved, sizeof lowered);
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    fLowered = ::syscall(SYS_capset, &fHeader, lowered) == 0;
  }
  ~WithoutWriteOverride() {
    if (fLowered) ::syscall(SYS_capset, &fHeader, fSaved);
  }
  WithoutWriteOverride(const WithoutWriteOverride&) = delete;
  WithoutWriteOverride& operator=(const WithoutWriteOverride&) = delete;
  // False when the thread still has the right (root without the means to
  // give it up).
  bool Holds() const { return fLowered || ::geteuid() != 0; }

 private:
  __user_cap_header_struct fHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct fSaved[2] = {};
  bool fLowered = false;
};

// A file system of 64 KiB mounted on a folder, while the system allows it.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& folder) : fFolder(QFile::encodeName(folder)) {
    fMounted = QDir().mkpath(folder) &&
               ::mount("tmpfs", fFolder.constData(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (fMounted) ::umount2(fFolder.constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return fMounted; }

 private:
  QByteArray fFolder;
  bool fMounted = false;
};

class SafeWriteTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(SafeWriteTest, CreatesReplacesAndKeepsAside) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  WriteFileSafely(chart, TOldFile::Replace, Writes("first"));
  EXPECT_EQ(ReadBytes(chart), "first");
  WriteFileSafely(chart, TOldFile::Replace, Writes("second"));
  EXPECT_EQ(ReadBytes(chart), "second");
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("owl.chart")});

  // Kept-aside files never replace one another.
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("third"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("fourth"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("fifth"));
  EXPECT_EQ(ReadBytes(chart), "fifth");
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), "second");
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak1")), "third");
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak2")), "fourth");
  EXPECT_EQ(Entries(dir.path()).size(), 4);
}

TEST_F(SafeWriteTest, KeepAsideWithoutAnOldFileOnlyWrites) {
  const QString chart = Path(QStringLiteral("new.chart"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("chart"));
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("new.chart")});
}

TEST_F(SafeWriteTest, WriterFailingHalfWayLeavesTheOldFileAndNoLitter) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  ASSERT_TRUE(WriteBytes(chart, "good chart"));
  for (TOldFile mode : {TOldFile::Replace, TOldFile::KeepAside}) {
    EXPECT_THROW(WriteFileSafely(chart, mode,
                                 [](vs::TStream& stream) {
                                   stream.WriteBuffer("half", 4);
                                   throw vok::EWriteError(QStringLiteral("Stream write error"));
                                 }),
                 vok::EWriteError);
    EXPECT_EQ(ReadBytes(chart), "good chart");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("owl.chart")});
  }
}

TEST_F(SafeWriteTest, FailuresNameTheChartAndTheReason) {
  const QString inMissingFolder = Path(QStringLiteral("missing/owl.chart"));
  // A directory where the chart should go cannot be replaced by a file.
  const QString directory = Path(QStringLiteral("folder.chart"));
  ASSERT_TRUE(QDir().mkpath(directory));
  ASSERT_TRUE(WriteBytes(directory + QStringLiteral("/inside"), "kept"));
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
  EXPECT_EQ(ReadBytes(directory + QStringLiteral("/inside")), "kept");
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("folder.chart")});
}

TEST_F(SafeWriteTest, FollowsALinkAndKeepsPermissions) {
  const QString real = Path(QStringLiteral("real.chart"));
  const QString link = Path(QStringLiteral("link.chart"));
  ASSERT_TRUE(WriteBytes(real, "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, link));
  WriteFileSafely(link, TOldFile::Replace, Writes("new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadBytes(real), "new");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SafeWriteTest, ReadOnlyChartIsRefusedUnderItsOwnName) {
  const QString chart = Path(QStringLiteral("c.chart"));
  ASSERT_TRUE(WriteBytes(chart, "read-only chart"));
  ASSERT_EQ(::chmod(QFile::encodeName(chart).constData(), 0444), 0);
  const WithoutWriteOverride readOnly;
  if (!readOnly.Holds()) GTEST_SKIP() << "cannot give up the right to write any file";
  for (TOldFile mode : {TOldFile::Replace, TOldFile::KeepAside}) {
    try {
      WriteFileSafely(chart, mode, Writes("new chart"));
      ADD_FAILURE() << "a read-only chart was replaced";
    } catch (const vok::EFCreateError& error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Cannot create file \"%1\". Permission denied").arg(chart));
    }
    EXPECT_EQ(ReadBytes(chart), "read-only chart");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("c.chart")});
  }
}

TEST_F(SafeWriteTest, FullDiskNamesTheChartAndTheReason) {
  const QString disk = Path(QStringLiteral("disk"));
  const SmallDisk small(disk);
  if (!small.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const QString chart = disk + QStringLiteral("/owl.chart");
  ASSERT_TRUE(WriteBytes(chart, "good chart"));
  const struct {
    const char* what;
    std::function<void(vs::TStream&)> write;
  } cases[] = {
      {"one large write", Writes(QByteArray(256 << 10, 'x'))},
      {"many small writes",
       [](vs::TStream& stream) {
         const QByteArray row(1000, 'x');
         for (int i = 0; i < 256; ++i) stream.WriteBuffer(row.constData(), row.size());
       }},
  };
  for (const auto& c : cases) {
    try {
      WriteFileSafely(chart, TOldFile::Replace, c.write);
      ADD_FAILURE() << "no error for " << c.what;
    } catch (const vok::EWriteError& error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Не удаётся записать файл «%1». No space left on device").arg(chart))
          << c.what;
    }
    EXPECT_EQ(ReadBytes(chart), "good chart") << c.what;
    EXPECT_EQ(Entries(disk), QStringList{QStringLiteral("owl.chart")}) << c.what;
  }
}

TEST_F(SafeWriteTest, FreshFilesLeftByEarlierWritesOfTheChartGoAndNothingElse) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  ASSERT_TRUE(WriteBytes(chart, "old"));
  const QStringList left = {QStringLiteral(".owl.chart.0123abcd.tmp"),
                            QStringLiteral(".owl.chart.ffffffff.tmp")};
  const QStringList others = {
      QStringLiteral(".owl.chart.0123abc.tmp"),   QStringLiteral(".owl.chart.0123abcd0.tmp"),
      QStringLiteral(".owl.chart.0123ABCD.tmp"),  QStringLiteral(".owl.chart.0123abcg.tmp"),
      QStringLiteral(".owl.chart.0123abcd.tmp1"), QStringLiteral("owl.chart.0123abcd.tmp"),
      QStringLiteral(".other.chart.0123abcd.tmp"), QStringLiteral(".xowl.chart.0123abcd.tmp"),
      QStringLiteral(".owl.chart.bak"),
  };
  for (const QString& name : left + others) ASSERT_TRUE(WriteBytes(Path(name), "something"));
  // Neither a folder nor a link of that form is a fresh file of the chart.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".owl.chart.00000000.tmp")));
  ASSERT_TRUE(QFile::link(Path(QStringLiteral(".owl.chart.bak")),
                          Path(QStringLiteral(".owl.chart.11111111.tmp"))));

  QStringList whileWriting;
  WriteFileSafely(chart, TOldFile::Replace, [&](vs::TStream& stream) {
    whileWriting = Entries(dir.path());
    stream.WriteBuffer("new", 3);
  });
  QStringList expected = others + QStringList{QStringLiteral("owl.chart"),
                                              QStringLiteral(".owl.chart.00000000.tmp"),
                                              QStringLiteral(".owl.chart.11111111.tmp")};
  std::sort(expected.begin(), expected.end());
  QStringList after = Entries(dir.path());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);
  EXPECT_EQ(ReadBytes(chart), "new");
  // The write's own fresh file was there while it wrote.
  EXPECT_EQ(whileWriting.size(), expected.size() + 1);
  for (const QString& name : left) EXPECT_FALSE(whileWriting.contains(name)) << qPrintable(name);
}

TEST_F(SafeWriteTest, WriteKilledHalfWayLeavesNothingForTheNextWrite) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  ASSERT_TRUE(WriteBytes(chart, "good chart"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    WriteFileSafely(chart, TOldFile::Replace, [&](vs::TStream& stream) {
      stream.WriteBuffer("half a chart", 12);
      static_cast<void>(::write(ready[1], "w", 1));
      ::pause();
    });
    ::_exit(0);
  }
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(Entries(dir.path()).size(), 2) << qPrintable(Entries(dir.path()).join(' '));
  EXPECT_EQ(ReadBytes(chart), "good chart");

  WriteFileSafely(chart, TOldFile::Replace, Writes("next chart"));
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("owl.chart")});
  EXPECT_EQ(ReadBytes(chart), "next chart");
}

// Runs `write` in a child process whose system calls of the rename family
// end it on the spot (a kill or a power cut at the first rename), and
// whose calls to make a second name of a file fail with `linkError` (0:
// they work). True when the child was ended there.
bool EndedAtTheFirstRename(const std::function<void()>& write, int linkError) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    const auto rule = [&filter](int call, uint32_t action) {
      filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
      filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    };
    for (int call : {SYS_rename, SYS_renameat, SYS_renameat2}) rule(call, SECCOMP_RET_KILL_PROCESS);
    if (linkError != 0)
      for (int call : {SYS_link, SYS_linkat})
        rule(call, SECCOMP_RET_ERRNO | static_cast<uint32_t>(linkError));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      ::_exit(2);
    try {
      write();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

TEST_F(SafeWriteTest, KeepingAsideNeverLeavesTheChartsNameEmpty) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  for (const int linkError : {0, EPERM}) {
    SCOPED_TRACE(linkError == 0 ? "second name" : "copy");
    for (const QString& name : Entries(dir.path())) QFile::remove(Path(name));
    ASSERT_TRUE(WriteBytes(chart, "old chart"));
    ASSERT_TRUE(
        QFile::setPermissions(chart, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_TRUE(EndedAtTheFirstRename(
        [&] { WriteFileSafely(chart, TOldFile::KeepAside, Writes("new chart")); }, linkError));
    EXPECT_EQ(ReadBytes(chart), "old chart");
    EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), "old chart");
    EXPECT_EQ(QFile::permissions(chart + QStringLiteral(".bak")), QFile::permissions(chart));

    // Without the end, the new chart takes the name and the old one stays aside.
    QFile::remove(chart + QStringLiteral(".bak"));
    WriteFileSafely(chart, TOldFile::KeepAside, Writes("new chart"));
    EXPECT_EQ(ReadBytes(chart), "new chart");
    EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), "old chart");
  }
}

TEST_F(SafeWriteTest, KeepsNoSecondCopyOfBytesAlreadyKeptAside) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  ASSERT_TRUE(WriteBytes(chart, "picture"));
  for (int i = 0; i < 5; ++i) WriteFileSafely(chart, TOldFile::KeepAside, Writes("picture"));
  EXPECT_EQ(Entries(dir.path()),
            QStringList({QStringLiteral("owl.chart"), QStringLiteral("owl.chart.bak")}));

  // Any kept copy counts. A chart only the same length is kept, and so is
  // one whose twin is only a link's target.
  ASSERT_TRUE(WriteBytes(chart + QStringLiteral(".bak"), "other chart"));
  ASSERT_TRUE(WriteBytes(chart + QStringLiteral(".bak7"), "picture"));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("pictura"));
  EXPECT_EQ(Entries(dir.path()).size(), 3);
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("elsewhere")), "pictura"));
  ASSERT_TRUE(QFile::link(Path(QStringLiteral("elsewhere")), chart + QStringLiteral(".bak1")));
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("next"));
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak2")), "pictura");
  EXPECT_EQ(ReadBytes(chart), "next");
  EXPECT_EQ(Entries(dir.path()).size(), 6);
}

TEST(FreeBackupName, CountsUpPastTakenNames) {
  QTemporaryDir dir;
  const QString chart = dir.filePath(QStringLiteral("a.chart"));
  EXPECT_EQ(app::FreeBackupName(chart), chart + QStringLiteral(".bak"));
  ASSERT_TRUE(WriteBytes(chart + QStringLiteral(".bak"), "x"));
  ASSERT_TRUE(WriteBytes(chart + QStringLiteral(".bak1"), "x"));
  EXPECT_EQ(app::FreeBackupName(chart), chart + QStringLiteral(".bak2"));
}

}  // namespace
