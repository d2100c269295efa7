#pragma once
// TStepSound: plays a WAV file in the background; a new Play cuts off the
// sound still playing.

#include <QString>

#include <memory>

class QSoundEffect;

namespace platform {

class TStepSound {
 public:
  TStepSound();
  ~TStepSound();
  TStepSound(const TStepSound&) = delete;
  TStepSound& operator=(const TStepSound&) = delete;

  // Starts the sound of `wavPath` and returns at once. Nothing is reported
  // when the file cannot be played.
  void Play(const QString& wavPath);

  // How many sounds were started, and the file of the last one.
  int PlayCount() const { return fPlayCount; }
  const QString& LastPlayed() const { return fLastPlayed; }

 private:
  std::unique_ptr<QSoundEffect> fEffect;  // made at the first Play
  int fPlayCount = 0;
  QString fLastPlayed;
};

}  // namespace platform
