#pragma once
// TStepSound: plays a WAV file in the background; a new Play cuts off the
// sound still playing. Qt Multimedia lives in the program's sound module,
// which the first Play loads from the program's folder (vok::ProgramPath):
// the start does not wait for it.

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class TStepSound {
 public:
  TStepSound();
  ~TStepSound();
  TStepSound(const TStepSound&) = delete;
  TStepSound& operator=(const TStepSound&) = delete;

  // Starts the sound of `wavPath` and returns once a new file is decoded
  // (a short WAV file takes a few milliseconds; at most a second is waited).
  // Nothing is reported when the file cannot be played or the sound module
  // cannot be loaded.
  void Play(const QString& wavPath);

  // How many sounds were started, and the file of the last one.
  int PlayCount() const { return fPlayCount; }
  const QString& LastPlayed() const { return fLastPlayed; }
  // The sound effect of the sound module; null before the first Play and
  // when the module cannot be loaded.
  const QObject* Effect() const { return fEffect.get(); }

 private:
  std::unique_ptr<QObject> fEffect;
  bool fModuleTried = false;
  int fPlayCount = 0;
  QString fLastPlayed;
};

}  // namespace platform
