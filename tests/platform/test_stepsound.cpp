// The step sound: Qt Multimedia is loaded by the first sound, not before.
#include "platform/stepsound.h"

#include "support/vok_tools.h"
#include "tests/common/qtapplication.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A short silent WAV file (16-bit mono PCM).
QString WriteWav(const QTemporaryDir& folder, const QString& name) {
  const int samples = 800;
  QByteArray wav;
  QDataStream out(&wav, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << quint32(36 + samples * 2);
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(samples * 2);
  for (int i = 0; i < samples; ++i) out << qint16(0);
  const QString path = folder.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(wav);
  return path;
}

// Lets the effect's loader finish with the file before the next step: an
// effect that goes while its sample is loading can hang Qt Multimedia's
// sample cache at exit.
void WaitUntilLoaded(const QObject* effect) {
  const int loading = 1;  // QSoundEffect::Loading
  const QDeadlineTimer deadline(5000);
  while (effect->property("status").toInt() == loading && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool MultimediaLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// Where the program's folder is taken to be while a test runs.
class ProgramFolder {
 public:
  explicit ProgramFolder(const QString& folder) {
    vok::OverrideProgramFilePath(folder + QStringLiteral("/quenlivar"));
  }
  ~ProgramFolder() { vok::OverrideProgramFilePath(QString()); }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
};

// Runs first: once loaded, Qt Multimedia stays.
TEST(StepSound, ModuleIsLoadedOnlyFromTheProgramsFolder) {
  qvtest::EnsureApplication();
  ASSERT_TRUE(QFile::exists(QStringLiteral(QV_SOUND_MODULE_FILE)));
  QTemporaryDir folder;
  const ProgramFolder elsewhere(folder.path());
  platform::TStepSound sound;
  sound.Play(WriteWav(folder, QStringLiteral("updown.wav")));
  EXPECT_EQ(sound.Effect(), nullptr);
  EXPECT_FALSE(MultimediaLoaded());
  EXPECT_EQ(sound.PlayCount(), 1);
}

TEST(StepSound, FirstSoundLoadsTheSoundModuleAndPlaysTheFile) {
  qvtest::EnsureApplication();
  const ProgramFolder program(QStringLiteral(QV_PROGRAM_FOLDER));
  QTemporaryDir folder;
  const QString wav = WriteWav(folder, QStringLiteral("updown.wav"));
  platform::TStepSound sound;
  EXPECT_FALSE(MultimediaLoaded()) << "Qt Multimedia was loaded before any sound";
  EXPECT_EQ(sound.Effect(), nullptr);

  sound.Play(wav);
  EXPECT_TRUE(MultimediaLoaded());
  ASSERT_NE(sound.Effect(), nullptr);
  // The file is decoded before Play returns: ending the program while it is
  // still being decoded would hang in Qt Multimedia's sample cache.
  EXPECT_NE(sound.Effect()->property("status").toInt(), 1) << "still loading";
  EXPECT_EQ(sound.Effect()->property("source").toUrl(), QUrl::fromLocalFile(wav));
  EXPECT_EQ(sound.PlayCount(), 1);
  WaitUntilLoaded(sound.Effect());

  // The next sound uses the same effect.
  const QObject* effect = sound.Effect();
  const QString other = WriteWav(folder, QStringLiteral("other.wav"));
  sound.Play(other);
  WaitUntilLoaded(sound.Effect());
  EXPECT_EQ(sound.Effect(), effect);
  EXPECT_EQ(sound.Effect()->property("source").toUrl(), QUrl::fromLocalFile(other));
  EXPECT_EQ(sound.PlayCount(), 2);
  EXPECT_EQ(sound.LastPlayed(), other);
}

}  // namespace
