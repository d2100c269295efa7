// The program itself, started from its binary: what only a whole run shows.
#include "app/chartfile.h"
#include "tests/common/filebytes.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
