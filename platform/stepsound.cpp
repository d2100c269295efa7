#include "platform/stepsound.h"

#include <QSoundEffect>
#include <QUrl>

namespace platform {

TStepSound::TStepSound() = default;
TStepSound::~TStepSound() = default;

void TStepSound::Play(const QString& wavPath) {
  if (!fEffect) fEffect = std::make_unique<QSoundEffect>();
  fEffect->stop();
  fEffect->setSource(QUrl::fromLocalFile(wavPath));
  fEffect->play();
  ++fPlayCount;
  fLastPlayed = wavPath;
}

}  // namespace platform
