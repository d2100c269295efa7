// Replacing a chart file: the old file survives every failure.
#include "app/safefilewrite.h"
#include "tests/common/filebytes.h"
#include "tests/common/specialfiles.h"
#include "support/errors.h"
#include "support/profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qvtest::FileType;
using qvtest::ReadBytes;
using qvtest::WriteBytes;

using app::TOldFile;
using app::WriteFileSafely;

std::function<void(vs::TStream&)> Writes(const QByteArray& bytes) {
  return [bytes](vs::TStream& stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); };
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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

// What the write refuses for `thing`, the node the chart's name is or leads to.
QString RefusalOf(const QString& chart, const QString& thing, const QString& kind) {
  return QStringLiteral("Cannot create file \"%1\". «%2» — %3, а не обычный файл.")
      .arg(chart, thing, kind);
}

// A chart name that is, or leads through a link to, anything but a regular
// file is refused under its own name, and the thing stays what it was.
TEST_F(SafeWriteTest, OnlyARegularFileIsReplaced) {
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
    mode_t type;
    QString kind;  // empty: the system's reason for a folder
  } kinds[] = {
      {"a FIFO", qvtest::MakeFifo, S_IFIFO, QStringLiteral("именованный канал")},
      {"a socket", qvtest::MakeSocketNode, S_IFSOCK, QStringLiteral("сокет")},
      {"a folder", [](const QString& path) { return QDir().mkdir(path); }, S_IFDIR, QString()},
  };
  for (const auto& kind : kinds) {
    for (const bool throughLink : {false, true}) {
      for (const TOldFile mode : {TOldFile::Replace, TOldFile::KeepAside}) {
        SCOPED_TRACE(std::string(kind.what) + (throughLink ? " behind a link" : "") +
                     (mode == TOldFile::KeepAside ? ", kept aside" : ""));
        const QTemporaryDir folder(dir.filePath(QStringLiteral("case-XXXXXX")));
        const QString chart = folder.filePath(QStringLiteral("owl.chart"));
        const QString thing = throughLink ? folder.filePath(QStringLiteral("thing")) : chart;
        ASSERT_TRUE(kind.make(thing));
        if (throughLink) {
          ASSERT_TRUE(QFile::link(thing, chart));
        }
        const QStringList before = Entries(folder.path());
        try {
          WriteFileSafely(chart, mode, Writes("chart"));
          ADD_FAILURE() << "written";
        } catch (const vok::EFCreateError& error) {
          EXPECT_EQ(error.Message(),
                    kind.kind.isEmpty()
                        ? QStringLiteral("Cannot create file \"%1\". Is a directory").arg(chart)
                        : RefusalOf(chart, thing, kind.kind));
        }
        EXPECT_EQ(FileType(thing), kind.type);
        if (throughLink) {
          EXPECT_EQ(QFileInfo(chart).symLinkTarget(), thing);
        }
        EXPECT_EQ(Entries(folder.path()), before);
      }
    }
  }
}

// A device, made where only this test sees it: the chart's name is the
// device or a link to it.
TEST_F(SafeWriteTest, ADeviceIsNeverReplaced) {
  const QString folder = Path(QStringLiteral("devices"));
  const QString device = folder + QStringLiteral("/zero");
  const QString link = folder + QStringLiteral("/owl.chart");
  const qvtest::ChildOutcome outcome = qvtest::WithPrivateDevice(folder, [&] {
    struct stat made {};
    EXPECT_EQ(::lstat(QFile::encodeName(device).constData(), &made), 0);
    EXPECT_TRUE(QFile::link(device, link));
    for (const QString& chart : {device, link}) {
      for (const TOldFile mode : {TOldFile::Replace, TOldFile::KeepAside}) {
        try {
          WriteFileSafely(chart, mode, Writes("chart"));
          ADD_FAILURE() << "written: " << qPrintable(chart);
        } catch (const vok::EFCreateError& error) {
          EXPECT_EQ(error.Message(), RefusalOf(chart, device, QStringLiteral("устройство")));
        }
      }
    }
    struct stat after {};
    EXPECT_EQ(::lstat(QFile::encodeName(device).constData(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, made.st_rdev);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);
    EXPECT_EQ(Entries(folder), QStringList({QStringLiteral("owl.chart"), QStringLiteral("zero")}));
    return !::testing::Test::HasFailure();
  });
  if (outcome == qvtest::ChildOutcome::Unavailable)
    GTEST_SKIP() << "no device can be made in a mount namespace of the test's own";
  EXPECT_EQ(outcome, qvtest::ChildOutcome::Passed);
}

// The name is looked at again when the new chart is put in place: what it
// holds then is never replaced unless it is a regular file.
TEST_F(SafeWriteTest, WhatTheNameHoldsWhenTheChartIsPutInPlaceCounts) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  const QString elsewhere = Path(QStringLiteral("elsewhere.chart"));
  const struct {
    const char* what;
    std::function<bool()> make;
    mode_t type;
    QString kind;
  } swaps[] = {
      {"a FIFO", [&] { return qvtest::MakeFifo(chart); }, S_IFIFO,
       QStringLiteral("именованный канал")},
      {"a socket", [&] { return qvtest::MakeSocketNode(chart); }, S_IFSOCK,
       QStringLiteral("сокет")},
      {"a link", [&] { return QFile::link(elsewhere, chart); }, S_IFLNK,
       QStringLiteral("символическая ссылка")},
  };
  ASSERT_TRUE(WriteBytes(elsewhere, "other chart"));
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.what);
    ASSERT_TRUE(WriteBytes(chart, "good chart"));
    try {
      WriteFileSafely(chart, TOldFile::Replace, [&](vs::TStream& stream) {
        stream.WriteBuffer("new chart", 9);
        ASSERT_TRUE(QFile::remove(chart));
        ASSERT_TRUE(swap.make());
      });
      ADD_FAILURE() << "written";
    } catch (const vok::EFCreateError& error) {
      EXPECT_EQ(error.Message(), RefusalOf(chart, chart, swap.kind));
    }
    EXPECT_EQ(FileType(chart), swap.type);
    EXPECT_EQ(Entries(dir.path()),
              QStringList({QStringLiteral("elsewhere.chart"), QStringLiteral("owl.chart")}));
    EXPECT_EQ(ReadBytes(elsewhere), "other chart");
    QFile::remove(chart);
  }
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

// A write still going on keeps its fresh file through another write of the
// same chart, which removes only files that no write holds: both put their
// chart in place, and the later one stays.
TEST_F(SafeWriteTest, AWriteGoingOnKeepsItsFreshFileThroughAnother) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  ASSERT_TRUE(WriteBytes(chart, "old chart"));
  std::promise<void> halfWay;
  std::promise<void> goOn;
  QString firstError;
  std::thread first([&, go = goOn.get_future()] {
    try {
      WriteFileSafely(chart, TOldFile::Replace, [&](vs::TStream& stream) {
        stream.WriteBuffer("first ", 6);
        halfWay.set_value();
        go.wait();
        stream.WriteBuffer("chart", 5);
      });
    } catch (const vok::Exception& error) {
      firstError = error.Message();
    }
  });
  halfWay.get_future().wait();
  EXPECT_NO_THROW(WriteFileSafely(chart, TOldFile::Replace, Writes("second chart")));
  EXPECT_EQ(ReadBytes(chart), "second chart");
  EXPECT_EQ(Entries(dir.path()).size(), 2) << "the first write's fresh file is there";
  goOn.set_value();
  first.join();
  EXPECT_EQ(firstError, QString());
  EXPECT_EQ(ReadBytes(chart), "first chart");
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("owl.chart")});
}

// Two copies of the program write one chart and one settings file at the
// same time, over and over, each round a chart of its own: every write
// succeeds, and what is left is one whole chart, whole copies kept aside
// and one whole settings file.
TEST_F(SafeWriteTest, TwoProgramsWritingAtOnceBothSucceed) {
  constexpr int kRounds = 30;
  constexpr int kRun = 16 << 10;
  const QByteArray old = "not a chart";
  const auto chartOf = [](int writer, int round) {
    return QByteArray(kRun, char('a' + writer)) + QByteArray::number(round);
  };
  const auto whole = [&](const QByteArray& bytes) {
    bool number = false;
    bytes.mid(kRun).toInt(&number);
    return bytes == old || (number && (bytes.startsWith(QByteArray(kRun, 'a')) ||
                                       bytes.startsWith(QByteArray(kRun, 'b'))));
  };
  for (const TOldFile mode : {TOldFile::Replace, TOldFile::KeepAside}) {
    SCOPED_TRACE(mode == TOldFile::KeepAside ? "kept aside" : "replaced");
    const QTemporaryDir folder(dir.filePath(QStringLiteral("round-XXXXXX")));
    const QString chart = folder.filePath(QStringLiteral("owl.chart"));
    const QString settings = folder.filePath(QStringLiteral("quenlivar.ini"));
    ASSERT_TRUE(WriteBytes(chart, old));
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
      writers[w] = ::fork();
      ASSERT_GE(writers[w], 0);
      if (writers[w] != 0) continue;
      char go = 0;
      static_cast<void>(::read(start[0], &go, 1));
      try {
        for (int round = 0; round < kRounds; ++round) {
          WriteFileSafely(chart, mode, Writes(chartOf(w, round)));
          vok::WriteProfileString(settings, QStringLiteral("common"), QStringLiteral("writer"),
                                  QString(QChar(u'a' + w)));
        }
      } catch (const vok::Exception& error) {
        std::fprintf(stderr, "writer %d: %s\n", w, qPrintable(error.Message()));
        ::_exit(1);
      }
      ::_exit(0);
    }
    ASSERT_EQ(::write(start[1], "gg", 2), 2);
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t writer : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(writer, &status, 0), writer);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QByteArray left = ReadBytes(chart);
    EXPECT_TRUE(left != old && whole(left)) << left.size() << " bytes";
    const QByteArray setting = ReadBytes(settings);
    EXPECT_TRUE(setting == "[common]\nwriter=a\n" || setting == "[common]\nwriter=b\n")
        << setting.constData();
    for (const QString& name : Entries(folder.path())) {
      if (name == QStringLiteral("owl.chart") || name == QStringLiteral("quenlivar.ini")) continue;
      EXPECT_TRUE(mode == TOldFile::KeepAside && name.startsWith(QStringLiteral("owl.chart.bak")))
          << qPrintable(name);
      EXPECT_TRUE(whole(ReadBytes(folder.filePath(name)))) << qPrintable(name);
    }
  }
}

// A seccomp filter for the calling thread: each rule gives one system call
// its action; every other call is allowed.
class SyscallFilter {
 public:
  SyscallFilter& Rule(int call, uint32_t action) {
    fCode.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    fCode.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    return *this;
  }
  // What seccomp(2) gives: with SECCOMP_FILTER_FLAG_NEW_LISTENER the
  // listener's handle, else 0; -1 when refused.
  int Install(unsigned flags = 0) {
    fCode.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(fCode.size()), fCode.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program));
  }

 private:
  std::vector<sock_filter> fCode{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
};

constexpr int kRenameCalls[] = {SYS_rename, SYS_renameat, SYS_renameat2};
constexpr int kLinkCalls[] = {SYS_link, SYS_linkat};
constexpr int kFlushCalls[] = {SYS_fsync, SYS_fdatasync};

// Runs `write` in a child process whose system calls of the rename family
// end it on the spot (a kill or a power cut at the first rename), and
// whose calls to make a second name of a file fail with `linkError` (0:
// they work). True when the child was ended there.
bool EndedAtTheFirstRename(const std::function<void()>& write, int linkError) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    SyscallFilter filter;
    for (int call : kRenameCalls) filter.Rule(call, SECCOMP_RET_KILL_PROCESS);
    if (linkError != 0)
      for (int call : kLinkCalls) filter.Rule(call, SECCOMP_RET_ERRNO | uint32_t(linkError));
    if (filter.Install() != 0) ::_exit(2);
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

// A flush to the disk (the file's inode) or a rename (the new name), as a
// write made it.
struct TSeenCall {
  ino_t flushed = 0;
  std::string renamedTo;
};

// Lets every call that the filter of `listener` hands over go on, noting
// it first; runs until the process ends. Where the system cannot let a
// call go on, the listener is closed: the calls then fail instead of
// waiting for ever.
void NoteCalls(int listener, std::mutex& mutex, std::vector<TSeenCall>& calls) {
  for (;;) {
    seccomp_notif call{};
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      return;
    }
    // The calling thread waits meanwhile: its handles and its memory are ours to look at.
    TSeenCall seen;
    const auto& args = call.data.args;
    if (std::find(std::begin(kFlushCalls), std::end(kFlushCalls), call.data.nr) !=
        std::end(kFlushCalls)) {
      struct stat file {};
      if (::fstat(static_cast<int>(args[0]), &file) == 0) seen.flushed = file.st_ino;
    } else {
      seen.renamedTo =
          reinterpret_cast<const char*>(call.data.nr == SYS_rename ? args[1] : args[3]);
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      calls.push_back(seen);
    }
    seccomp_notif_resp answer{};
    answer.id = call.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer) != 0 && errno != ENOENT) {
      ::close(listener);
      return;
    }
  }
}

// Where the file system refuses second names, the old chart is kept aside
// as a copy: the copy reaches the disk before the new chart takes the
// name, or a power cut could leave the name to the new chart and an empty
// copy of the old one.
TEST_F(SafeWriteTest, CopyKeptAsideIsOnTheDiskBeforeTheNewChartTakesTheName) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  ASSERT_TRUE(WriteBytes(chart, "old chart"));
  enum : int {
    kFlushedFirst = 0,
    kNotFlushed = 1,
    kWriteFailed = 2,
    kNoRenameSeen = 3,
    kUnavailable = 77
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::mutex mutex;
    std::vector<TSeenCall> calls;
    std::promise<int> listenerMade;
    // Made before the filter, so that its own calls go unwatched.
    std::thread watcher([&mutex, &calls, listener = listenerMade.get_future()]() mutable {
      const int handle = listener.get();
      if (handle >= 0) NoteCalls(handle, mutex, calls);
    });
    watcher.detach();
    SyscallFilter filter;
    for (int call : kLinkCalls) filter.Rule(call, SECCOMP_RET_ERRNO | uint32_t(EPERM));
    for (int call : kFlushCalls) filter.Rule(call, SECCOMP_RET_USER_NOTIF);
    for (int call : kRenameCalls) filter.Rule(call, SECCOMP_RET_USER_NOTIF);
    const int listener = filter.Install(SECCOMP_FILTER_FLAG_NEW_LISTENER);
    listenerMade.set_value(listener);
    if (listener < 0) ::_exit(kUnavailable);
    try {
      WriteFileSafely(chart, TOldFile::KeepAside, Writes("new chart"));
    } catch (...) {
      ::_exit(kWriteFailed);
    }
    struct stat kept {};
    if (::stat(QFile::encodeName(chart + QStringLiteral(".bak")).constData(), &kept) != 0)
      ::_exit(kWriteFailed);
    const std::lock_guard<std::mutex> lock(mutex);
    const std::string name = QFile::encodeName(chart).toStdString();
    bool flushed = false;
    for (const TSeenCall& call : calls) {
      flushed = flushed || call.flushed == kept.st_ino;
      if (call.renamedTo == name) ::_exit(flushed ? kFlushedFirst : kNotFlushed);
    }
    ::_exit(kNoRenameSeen);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kUnavailable) GTEST_SKIP() << "no seccomp listener here";
  EXPECT_EQ(WEXITSTATUS(status), kFlushedFirst);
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

// Only a regular file counts as a copy kept aside: a FIFO under a copy's
// name (one that some program holds open, so that opening it does not
// wait) is neither read as one nor replaced.
TEST_F(SafeWriteTest, OnlyRegularFilesCountAsCopiesKeptAside) {
  const QString chart = Path(QStringLiteral("owl.chart"));
  const QString fifo = chart + QStringLiteral(".bak");
  ASSERT_TRUE(WriteBytes(chart, QByteArray()));
  ASSERT_TRUE(qvtest::MakeFifo(fifo));
  const int held = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  WriteFileSafely(chart, TOldFile::KeepAside, Writes("new chart"));
  ::close(held);
  EXPECT_EQ(ReadBytes(chart), "new chart");
  EXPECT_EQ(FileType(fifo), S_IFIFO);
  EXPECT_TRUE(QFileInfo(chart + QStringLiteral(".bak1")).isFile()) << "the empty chart was kept";
  EXPECT_EQ(QFileInfo(chart + QStringLiteral(".bak1")).size(), 0);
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
