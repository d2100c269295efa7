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
  void Play(const QString& wavPath);

 private:
  std::unique_ptr<QSoundEffect> fEffect;
};

}  // namespace platform
