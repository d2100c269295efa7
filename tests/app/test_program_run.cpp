// The program itself, started from its binary: what only a whole run shows.
#include "app/chartfile.h"
#include "app/chartread.h"
#include "imageview/model/imageview.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"
#include "tests/common/specialfiles.h"
#include "tests/common/filebytes.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

using qvtest::ReadBytes;
using qvtest::WriteBytes;

// A copy of the program in a folder of its own (its settings and default
// chart live beside it), run on the offscreen platform with the desktop
// folders inside that folder too.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    program = folder.filePath(QStringLiteral("quenlivar"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_PROGRAM_FILE), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("xdg-data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("xdg-config")));
    environment.insert(QStringLiteral("PATH"), QString());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }

  QString File(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
  QString program;
  QProcess process;
};

TEST_F(ProgramRun, TerminationWhileTheStartErrorIsShownWritesTheChartAndEnds) {
  // A chart header followed by a view state cut short: the start reports it.
  app::TChartHeader header;
  header.BuildNumber = 1003;
  const app::TChartHeaderBytes headerBytes = app::EncodeChartHeader(header);
  QByteArray damaged(reinterpret_cast<const char*>(headerBytes.data()), app::kChartHeaderSize);
  damaged += QByteArray("PICTUREVIEWSTATE\x02\x00\x00\x00\x01", 21);
  const QString chart = File(QStringLiteral("bad.chart"));
  ASSERT_TRUE(WriteBytes(chart, damaged));

  process.start(program, {chart});
  ASSERT_TRUE(process.waitForStarted(10000));
  // The file type is registered once the window is drawn, which happens in
  // the error box's own loop: then the box is up.
  const QString entry = File(QStringLiteral("xdg-data/applications/quenlivar.desktop"));
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(entry) && waited.elapsed() < 20000) QThread::msleep(20);
  ASSERT_TRUE(QFile::exists(entry)) << "the window was never drawn";
  EXPECT_FALSE(process.waitForFinished(300)) << "the program ended without being asked";
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  EXPECT_TRUE(process.waitForFinished(5000)) << "the program went on after the request to end";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);

  // The damaged chart is kept aside; a readable chart took its place.
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), damaged);
  const QByteArray written = ReadBytes(chart);
  EXPECT_TRUE(app::DecodeChartHeader(reinterpret_cast<const uint8_t*>(written.constData()),
                                     written.size())
                  .has_value());
}

// A FIFO named on the command line, as a chart or as a picture, is told and
// never waited on: the window is drawn, and a termination signal ends the
// program. The FIFO stays a FIFO and no chart is written under its name.
TEST_F(ProgramRun, FifoNamedAtStartIsToldAndTheProgramEndsOnRequest) {
  for (const char* name : {"c.chart", "p.png"}) {
    SCOPED_TRACE(name);
    const QString fifo = File(QString::fromLatin1(name));
    ASSERT_TRUE(qvtest::MakeFifo(fifo));
    const QString entry = File(QStringLiteral("xdg-data/applications/quenlivar.desktop"));
    QFile::remove(entry);
    process.start(program, {fifo});
    ASSERT_TRUE(process.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(entry) && waited.elapsed() < 20000) QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(entry)) << "the window was never drawn";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    EXPECT_TRUE(process.waitForFinished(5000)) << "the program went on after the request to end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("p.chart"))));
    EXPECT_FALSE(QFile::exists(fifo + QStringLiteral(".bak")));
    QFile::remove(fifo);
  }
}

// True when `fileName` reads as a whole chart of a `width` pixels wide picture.
bool IsWholeChart(const QString& fileName, int width) {
  iv::TImageView view;
  const app::TChartRead read = app::ReadChart(fileName, view);
  return read.header && !read.error && view.IVBitmap()->Width() == width;
}

// A picture of noise, slow to pack and unpack.
QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  uint32_t state = 1;
  for (int y = 0; y < height; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < width * 3; ++x) {
      state = state * 1103515245u + 12345u;
      line[x] = static_cast<uchar>(state >> 24);
    }
  }
  return image;
}

// Writes `image` as a chart at `fileName`.
void WriteChart(const QString& fileName, const QImage& image) {
  iv::TImageView view;
  ASSERT_TRUE(view.IVBitmap()->Allocate(image.width(), image.height(), iv::TIVPixelFormat::iv24RGB));
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(view.IVBitmap()->GetScanLine(y), image.constScanLine(y), size_t(image.width()) * 3);
  view.Update();
  app::TChartHeader header;
  header.BuildNumber = 1003;
  const app::TChartHeaderBytes bytes = app::EncodeChartHeader(header);
  vs::TFileStream stream(fileName, vs::TFileStream::Mode::Create);
  stream.WriteBuffer(bytes.data(), app::kChartHeaderSize);
  vs::SaveState(view, stream);
}

// Waits until the process runs a second thread: the start-up read began at
// the top of main (or Qt started one later in main).
bool WaitForMain(const QProcess& process) {
  const QString tasks = QStringLiteral("/proc/%1/task").arg(process.processId());
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000 && process.state() == QProcess::Running) {
    if (QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() >= 2) return true;
    QThread::usleep(200);
  }
  return false;
}

// Starts `program` on `start` and sends it SIGTERM `delayMs` after the start
// of its main: it ends with code 0.
void StartAndTerminate(QProcess& process, const QString& program, const QString& start,
                       int delayMs) {
  process.start(program, {start});
  ASSERT_TRUE(process.waitForStarted(10000));
  ASSERT_TRUE(WaitForMain(process));
  QThread::msleep(delayMs);
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
}

// A termination signal at any moment of the start: the program ends with
// code 0, and the chart it started with (or the one named after its
// picture) is either as it was or whole.
TEST_F(ProgramRun, TerminationAtAnyMomentOfTheStartEndsCleanly) {
  const QImage image = Noise(1500, 1500);
  const QString chart = File(QStringLiteral("owl.chart"));
  WriteChart(chart, image);
  ASSERT_TRUE(IsWholeChart(chart, 1500));
  // A picture that Qt's own plugin decodes on the start-up thread.
  const QString picture = File(QStringLiteral("big.tif"));
  ASSERT_TRUE(image.save(picture, "TIFF"));
  const QString pictureChart = File(QStringLiteral("big.chart"));

  for (const int delayMs : {0, 5, 10, 20, 40, 80, 120, 160, 240}) {
    for (const QString& start : {chart, picture}) {
      SCOPED_TRACE(QStringLiteral("%1 after %2 ms").arg(start).arg(delayMs).toStdString());
      QFile::remove(pictureChart);
      ASSERT_NO_FATAL_FAILURE(StartAndTerminate(process, program, start, delayMs));
      EXPECT_TRUE(IsWholeChart(chart, 1500));
      if (QFile::exists(pictureChart)) {
        EXPECT_EQ(start, picture);
        EXPECT_TRUE(IsWholeChart(pictureChart, 1500));
      }
    }
  }
}

// The entries of `folder` other than the program's settings and the desktop
// folders it registers its file type in.
QStringList FilesBesideTheProgram(const QString& folder) {
  QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                             QDir::Hidden | QDir::System);
  for (const char* own : {"quenlivar.ini", "xdg-config", "xdg-data"})
    files.removeOne(QString::fromLatin1(own));
  return files;
}

// A termination signal in the first moments after the start, main perhaps
// not yet reached. Ended by the signal itself, the program has written
// nothing: the chart is byte for byte as it was and nothing was added
// beside it. Ended from main, it ends with code 0 and the chart is whole;
// no other file is left beside it either way.
TEST_F(ProgramRun, TerminationRightAfterTheStartLeavesNothingHalfWritten) {
  const QString chart = File(QStringLiteral("owl.chart"));
  WriteChart(chart, Noise(300, 200));
  const QByteArray original = ReadBytes(chart);
  const QStringList files = FilesBesideTheProgram(folder.path());
  for (const int delayMs : {0, 10, 20, 50}) {
    SCOPED_TRACE(QStringLiteral("after %1 ms").arg(delayMs).toStdString());
    ASSERT_TRUE(WriteBytes(chart, original));
    QFile::remove(File(QStringLiteral("quenlivar.ini")));
    process.start(program, {chart});
    ASSERT_TRUE(process.waitForStarted(10000));
    QThread::msleep(delayMs);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    if (process.exitStatus() == QProcess::NormalExit) {
      EXPECT_EQ(process.exitCode(), 0);
      EXPECT_TRUE(IsWholeChart(chart, 300));
    } else {
      // Ended by the signal, Qt gives the signal's number as the code.
      EXPECT_EQ(process.exitCode(), SIGTERM);
      EXPECT_EQ(ReadBytes(chart), original);
      EXPECT_FALSE(QFile::exists(File(QStringLiteral("quenlivar.ini"))));
    }
    EXPECT_EQ(FilesBesideTheProgram(folder.path()).join(u' '), files.join(u' '));
  }
}

// The program loads its sound module from its own folder only: it names no
// module elsewhere, the one it was built with included.
TEST(ProgramFile, NamesNoSoundModuleOutsideItsFolder) {
  const QByteArray program = ReadBytes(QStringLiteral(QV_PROGRAM_FILE));
  ASSERT_FALSE(program.isEmpty());
  const QString module = QStringLiteral(QV_SOUND_MODULE_FILE);
  EXPECT_FALSE(program.contains(module.toUtf8()));
  EXPECT_FALSE(program.contains(
      QByteArray(reinterpret_cast<const char*>(module.utf16()), module.size() * 2)));
}

}  // namespace
